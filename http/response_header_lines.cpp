/*
 * Collects header lines one libcurl call at a time; take clears the lines on each status line so
 * only the final response's remain, and joined gives them separated by CR LF.
 */
#include "http/response_header_lines.h"

namespace http {

void ResponseHeaderLines::take(std::string_view raw) {
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r'))
        raw.remove_suffix(1);
    if (raw.substr(0, 5) == "HTTP/") {
        lines_.clear();
        return;
    }
    if (raw.empty()) return;
    text::Text line(raw);
    for (char& c : line) {
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    }
    std::size_t at = 0;
    // Steps by character width; a lead byte at the very end steps past the line's size and is
    // replaced.
    while (at < line.size())
        at += text::char_width(line[at]);
    if (at > line.size()) line.back() = '?';
    lines_.push_back(std::move(line));
}

text::Text ResponseHeaderLines::joined() const {
    std::size_t length = 0;
    for (const text::Text& line : lines_)
        length += line.size() + 2;
    text::Text out;
    out.reserve(length);
    for (const text::Text& line : lines_) {
        if (!out.empty()) out += "\r\n";
        out += line;
    }
    return out;
}

}  // namespace http
