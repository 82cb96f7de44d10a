// Every way the system escapes text it writes out, one rule a function: what
// a terminal, a TSV line, a CSV field, a JSON string and an Excel cell each
// need so that text from outside (the site's pages, list files) reads back as
// the same text and can never drive the terminal or run as a formula. UTF-8
// in and out.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Rule "tsv cell": a cell on one tab-separated line. Tab, CR, LF and
// backslash as \t, \r, \n and \\; every other C0 control, DEL and every C1
// control as \xNN.
std::string escape_tsv_cell(std::string_view utf8);

// Rule "report": a report whose lines end in LF. LF and tab stay; every other
// C0 control (a CR included), DEL and every C1 control as \xNN.
std::string escape_report(std::string_view utf8);

// Rule "terminal": a whole file's text shown on a terminal (CSV, say). LF,
// tab and a CR before an LF stay; every other C0 control, DEL and every C1
// control as \xNN.
std::string escape_terminal(std::string_view utf8);

// Rule "spreadsheet text": a text that a spreadsheet opening a CSV or TSV
// file would take for a formula (one starting with "=", "+", "-", "@", a tab
// or CR) gets a single quote in front, so that text from the search site can
// never run as one; any other text as it is. Every writer of such files puts
// its cells through this one rule before its own quoting.
std::string spreadsheet_text(std::string_view utf8);

// Rule "csv field": the "spreadsheet text" of the field; one holding a comma,
// a double quote, CR or LF is quoted, its quotes doubled.
void append_csv_field(std::string& out, std::string_view utf8);

// Rule "json string": the text in double quotes; quote and backslash after a
// backslash; every C0 control, DEL and every C1 control as \u00NN, so that
// JSON shown on a terminal cannot drive it either. The text must be valid
// UTF-8 (the GBK conversion puts U+FFFD where it fails).
void append_json_string(std::string& out, std::string_view utf8);

// Rule "html text": text inside an HTML element or a quoted attribute; &, <,
// >, " and ' as character references, so that no text from the site can
// open a tag; LF and tab stay, CR LF and CR become LF, every other control
// as \xNN.
std::string escape_html(std::string_view utf8);

// Rule "markdown cell": text in one cell of a Markdown table. "|" as "\|"
// and a backslash doubled, so no text ends the cell; the characters Markdown
// formats with (* _ ` [ ] #) after a backslash; &, < and > as HTML character
// references, so that no text becomes a tag; CR LF, CR or LF as "<br>"; every
// other control as \xNN.
std::string escape_markdown_cell(std::string_view utf8);

// Rule "shown path": a file's path shown to a person or written where only
// UTF-8 is read (a systemd unit's text). Every byte outside well-formed UTF-8
// (a GBK name from a Windows archive, say) and every control as \xNN, so
// that it reads on any terminal and keeps to its line. Takes any bytes.
std::string shown_path(std::string_view bytes);

// Rule "excel text": Excel reads "_xHHHH_" in a cell as the character U+HHHH
// (libxlsxwriter writes control characters that way); a text holding such a
// sequence itself keeps it by escaping its underscore as "_x005F_".
std::string escape_excel_text(std::string_view utf8);

}  // namespace text
