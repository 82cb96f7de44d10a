// The one loop around glibc iconv: converts into the end of a string in place,
// growing it only when the guess of the output's size falls short, and lets
// the caller say what stands for a sequence iconv cannot take.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

namespace text {

class Iconv {
  public:
    // iconv's names, e.g. ("CP936", "UTF-8").
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Appends `in` converted to `out`, which first grows by `expected` bytes.
    // At a sequence iconv cannot take (malformed, cut short, or missing in
    // the target), `on_error(rest, out)` may append a stand-in to `out` and
    // returns how many bytes of `rest` to pass over (at least one is).
    template <typename OnError>
    void append(std::string_view in, std::string& out, std::size_t expected, OnError on_error) {
        if (!valid()) return;
        reset();
        std::size_t used = out.size();
        out.resize(used + expected);
        char* src = const_cast<char*>(in.data());
        std::size_t src_left = in.size();
        while (src_left > 0) {
            char* dst = out.data() + used;
            std::size_t dst_left = out.size() - used;
            const std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
            used = out.size() - dst_left;
            if (rc != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() + src_left * 2 + 16);
                continue;
            }
            out.resize(used);
            const std::size_t skip = std::clamp<std::size_t>(
                on_error(std::string_view(src, src_left), out), 1, src_left);
            used = out.size();
            out.resize(used + src_left + 16);
            src += skip;
            src_left -= skip;
            reset();
        }
        out.resize(used);
    }

  private:
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

    iconv_t cd_;
};

}  // namespace text
