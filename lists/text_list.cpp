// The text list reader: one number per line.
#include <cstring>
#include <string>

#include "lists/list_encoding.h"
#include "lists/text_list.h"

namespace stdcheck {
namespace {

bool is_break(char c) {
    return c == '\n' || c == '\r';
}

// Offset of the next CR or LF at or after `from`, or the end.
std::size_t next_break(std::string_view s, std::size_t from) {
    while (from < s.size() && !is_break(s[from]))
        ++from;
    return from;
}

// Past the line break at `at`: CR LF counts as one.
std::size_t after_break(std::string_view s, std::size_t at) {
    return at + (s[at] == '\r' && at + 1 < s.size() && s[at + 1] == '\n' ? 2 : 1);
}

}  // namespace

ListRead read_text_list(std::string_view raw) {
    ListRead read;
    const DecodedList decoded(raw);
    const std::string_view s = decoded.bytes();

    // One pass counts the lines, so the list is sized once, and finds a zero
    // byte, which no text list holds.
    std::size_t lines = 0;
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t end = next_break(s, pos);
        if (std::memchr(s.data() + pos, '\0', end - pos) != nullptr) {
            read.error = FileError::kNotText;
            read.detail = "第 " + std::to_string(lines + 1) + " 行有零字节";
            return read;
        }
        ++lines;
        pos = end < s.size() ? after_break(s, end) : end;
    }
    if (lines > kMaxListEntries) {
        fail_too_many(read, kMaxListEntries, "行");
        return read;
    }
    read.entries.reserve(lines);

    GbkConverter to_gbk(decoded.encoding());
    std::size_t line = 0;
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t end = next_break(s, pos);
        ++line;
        if (end - pos > kMaxListField) {
            note_too_long(read, line_place(line));
        } else {
            ListEntry& entry = read.entries.emplace_back();
            assign_line_place(line, entry.place);
            entry.sheet_row = static_cast<int>(line);
            if (to_gbk.append(s.substr(pos, end - pos), entry.text) > 0)
                note_mended(read, entry.place);
        }
        pos = end < s.size() ? after_break(s, end) : end;
    }
    return read;
}

}  // namespace stdcheck
