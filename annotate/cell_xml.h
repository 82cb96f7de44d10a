// The pieces of worksheet XML the annotation writes: cell references and
// inline-string cells, which need no entry in the shared strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace annotate {

// The most columns and rows a sheet can hold: XFD and 1,048,576.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

// "A" for 1, "AA" for 27.
std::string column_letters(int column);
// The 1-based column of a reference such as "C5" (3); nullopt for none.
std::optional<int> column_of(std::string_view reference);

// A cell holding `utf8` as an inline string, its elements with `prefix`
// ("" or "x:"), so that it matches the sheet's own.
std::string inline_cell(std::string_view prefix, int row, int column, std::string_view utf8);

}  // namespace annotate
