// The pieces of XML the annotation reads and writes: cell references, start
// tags' attributes, and cells (inline strings need no shared strings entry).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace annotate {

// The most columns and rows a sheet can hold: XFD and 1,048,576.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

// An attribute in a start tag's text, found as an XML reader finds it.
struct TagAttribute {
    std::size_t begin = 0;   // the name's first character
    std::size_t end = 0;     // past the closing quote
    std::string_view value;  // between the quotes, not unescaped
};
bool is_xml_space(char c);
std::optional<TagAttribute> find_tag_attribute(std::string_view tag, std::string_view name);
// A start tag with its attribute `name` set to `value`, or dropped when
// `value` is empty; the rest of the tag as it was. A tag without the
// attribute is returned as it is, or with it last when `add`.
std::string with_attribute(std::string_view tag, std::string_view name, const std::string& value,
                           bool add = false);

// "A" for 1, "AA" for 27.
std::string column_letters(int column);
// The 1-based column of a reference such as "C5" (3); nullopt for none.
std::optional<int> column_of(std::string_view reference);

// A cell holding `utf8` as an inline string, its elements with `prefix`
// ("" or "x:"), so that it matches the sheet's own; `style` its s attribute
// (-1: none).
std::string inline_cell(std::string_view prefix, int row, int column, std::string_view utf8,
                        int style = -1);
// A cell holding a number (a date's serial), or holding nothing but its style.
std::string number_cell(std::string_view prefix, int row, int column, long long number, int style);
std::string empty_cell(std::string_view prefix, int row, int column, int style);

}  // namespace annotate
