// A workbook's zip archive held in memory: its parts read whole under the
// unpacked-size cap, and the archive rewritten with one part replaced, every
// other entry's packed bytes copied as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct zip;
struct zip_source;

namespace annotate {

// The unpacked bytes read from one workbook, counted while unpacking: a
// small archive may claim, or hold, far more.
constexpr std::int64_t kMaxUnpacked = std::int64_t{256} << 20;
// More entries than any workbook has; libzip holds every one in memory.
constexpr std::int64_t kMaxEntries = 10'000;

class WorkbookArchive {
  public:
    // Works on a copy of `bytes`. error() then tells whether it opened.
    explicit WorkbookArchive(std::string_view bytes);
    ~WorkbookArchive();
    WorkbookArchive(const WorkbookArchive&) = delete;
    WorkbookArchive& operator=(const WorkbookArchive&) = delete;

    // "" while all is well, else one line on the first thing that failed.
    const std::string& error() const { return error_; }

    bool has(const std::string& name) const;
    // The part `name` unpacked whole into `out`.
    bool read(const std::string& name, std::string& out);
    // The whole archive with part `name` holding `content`, into `out`. The
    // archive is of no further use afterwards.
    bool rewrite(const std::string& name, std::string_view content, std::string& out);

  private:
    bool fail(std::string why);

    ::zip_source* source_ = nullptr;
    ::zip* zip_ = nullptr;
    std::int64_t unpacked_ = 0;
    std::string error_;
};

}  // namespace annotate
