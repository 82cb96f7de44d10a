// Text from outside (the site's pages, list files) made safe for a terminal:
// control characters are written out as \xNN, so no escape sequence the site
// sends can retitle, clear or otherwise drive the user's terminal. UTF-8 in
// and out.
#pragma once

#include <string>
#include <string_view>

namespace stdcheck {

// A list cell on one tab-separated line: tab, CR, LF and backslash as \t, \r,
// \n and \\; every other C0 control, DEL and every C1 control as \xNN.
std::string escape_cell(std::string_view utf8);

// A report whose lines end in LF: LF and tab stay; every other C0 control
// (a CR included), DEL and every C1 control as \xNN.
std::string escape_report(std::string_view utf8);

// A whole file's text shown on a terminal (CSV, say): LF, tab and a CR before
// an LF stay; every other C0 control, DEL and every C1 control as \xNN.
std::string escape_for_terminal(std::string_view utf8);

}  // namespace stdcheck
