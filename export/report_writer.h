// The 查新报告: a page to print, sign or send, or a Markdown table for a wiki
// or a mail, saying of a checked list what needs attention first and then
// where every row stands. Written from the same rows as the other writers.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "batch/row_store.h"
#include "export/export.h"

namespace stdcheck {

// What the report says of the check besides its rows. UTF-8.
struct ReportFacts {
    std::string list_name;        // the list file's name, or how the list came
    std::int64_t checked_at = 0;  // when the check ran, Unix seconds
    std::string host;             // the site asked
};

// A self-contained HTML page (inline style, no script, nothing fetched from
// anywhere, a print style for A4) or Markdown, UTF-8; the stream keeps any
// failure.
void write_report(std::ostream& out, ReportFormat format, const ReportFacts& facts,
                  const std::vector<Row>& rows);

// Writes the report to `path` in the form its extension asks for, whole or
// not at all. "" on success; else one line of UTF-8 saying why.
std::string write_report_file(const std::vector<Row>& rows, const ReportFacts& facts,
                              const std::string& path);

}  // namespace stdcheck
