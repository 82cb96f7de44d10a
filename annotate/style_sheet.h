// A workbook's cell formats (its styles part) as the annotation extends them:
// which formats show dates, and formats like one the register uses but with
// another fill or number format, appended with the counts kept true; the
// part's own bytes otherwise kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace annotate {

class StyleSheet {
  public:
    // Reads the styles part `xml`; "" stands for a workbook without one, for
    // which a minimal part is made. error() tells whether it could be read.
    explicit StyleSheet(std::string xml);

    const std::string& error() const { return error_; }
    // True when the part is new (the workbook had none).
    bool made() const { return made_; }

    // Whether cell format `xf` shows its number as a date.
    bool shows_date(int xf) const;
    // The number format of cell format `xf`.
    int number_format(int xf) const;
    // The id of a number format written `code`: the workbook's own, or one
    // added.
    int custom_format(std::string_view code);
    // A cell format like `xf` (-1: the default) with number format
    // `number_format` (-1: its own) and a solid fill of `rgb` (0xRRGGBB;
    // kKeepFill: its own). `xf` itself when nothing changes.
    static constexpr std::uint32_t kKeepFill = 0xFFFFFFFF;
    int derived(int xf, int number_format, std::uint32_t rgb);

    bool changed() const {
        return !added_formats_.empty() || !added_fills_.empty() || !added_xfs_.empty();
    }
    // The part with what was added.
    std::string xml() const;

  private:
    struct Element {
        bool found = false;
        std::size_t tag_begin = 0, tag_size = 0;  // the start tag
        std::size_t close = 0;                    // where its end tag begins
        bool self_closing = false;
        int children = 0;
    };
    struct Xf {
        std::size_t begin = 0, tag_size = 0, end = 0;
        int number_format = 0;
    };
    friend class StylesScanner;

    std::string xml_;
    std::string error_;
    bool made_ = false;
    std::string prefix_;
    std::size_t root_tag_end_ = 0;
    Element formats_, fills_, xfs_;
    std::map<int, std::string> format_codes_;  // the custom ones, by id
    std::vector<Xf> xf_list_;
    std::vector<std::pair<std::size_t, std::size_t>> fill_spans_;  // each <fill>: begin, end

    std::vector<std::string> added_formats_;  // <numFmt> elements
    std::vector<std::string> added_fills_;    // <fill> elements
    std::vector<std::string> added_xfs_;      // <xf> elements
    std::map<std::uint32_t, int> fill_ids_;
    std::map<std::tuple<int, int, std::uint32_t>, int> derived_;
};

}  // namespace annotate
