/*
 * Maps format names and file extensions to export and report formats, and writes rows in the
 * chosen format. export_rows opens an AtomicFile first, writes through its stream or, for xlsx, to
 * its temporary path, then commits. Each step returns at once with a non-empty reason when it
 * fails.
 */
#include "export/export.h"

#include <algorithm>

#include "files/atomic_file.h"
#include "text/text.h"

namespace stdcheck {

namespace {

struct Named {
    std::string_view name;
    ExportFormat format;
};
// format_name hands out data() of these views, which works as a C string because each view covers
// a whole string literal.
constexpr Named kNames[] = {{"tsv", ExportFormat::kTsv},
                            {"csv", ExportFormat::kCsv},
                            {"json", ExportFormat::kJson},
                            {"xlsx", ExportFormat::kXlsx}};
// Extensions that name a format besides the format's own name.
constexpr Named kMoreExtensions[] = {{"txt", ExportFormat::kTsv}};

struct NamedReport {
    std::string_view extension;
    ReportFormat format;
};
constexpr NamedReport kReportExtensions[] = {
    {"html", ReportFormat::kHtml}, {"htm", ReportFormat::kHtml}, {"md", ReportFormat::kMarkdown}};

// The text after the file name's last dot; "" for a name without one.
std::string_view extension_of(std::string_view path) {
    // Only '/' separates directories here; "out/a.tar.gz" gives "gz".
    const std::size_t slash = path.rfind('/');
    const std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    const std::size_t dot = name.rfind('.');
    // Also true of a name ending in a dot, which gives an empty extension that matches no format.
    if (dot == std::string_view::npos || dot == 0) return {};  // ".csv" is a hidden file
    return name.substr(dot + 1);
}

}  // namespace

// Exact and case-sensitive, unlike the extension matching below.
std::optional<ExportFormat> format_named(std::string_view name) {
    for (const Named& n : kNames) {
        if (n.name == name) return n.format;
    }
    return std::nullopt;
}

const char* format_name(ExportFormat format) {
    for (const Named& n : kNames) {
        if (n.format == format) return n.name.data();
    }
    return "";
}

// An empty extension needs no separate check: it equals none of the listed extensions.
std::optional<ReportFormat> report_format_of_path(std::string_view path) {
    const std::string_view extension = extension_of(path);
    for (const NamedReport& n : kReportExtensions) {
        if (text::same_ignoring_case(n.extension, extension)) return n.format;
    }
    return std::nullopt;
}

std::optional<ExportFormat> format_of_path(std::string_view path) {
    const std::string_view extension = extension_of(path);
    if (extension.empty()) return std::nullopt;
    for (const Named& n : kNames) {
        if (text::same_ignoring_case(n.name, extension)) return n.format;
    }
    // Checked only after the formats' own names, so "txt" files export as TSV.
    for (const Named& n : kMoreExtensions) {
        if (text::same_ignoring_case(n.name, extension)) return n.format;
    }
    return std::nullopt;
}

void write_rows(std::ostream& out, ExportFormat format, const std::vector<Row>& rows,
                TsvCells cells) {
    switch (format) {
        case ExportFormat::kTsv:
            write_tsv(out, rows, cells);
            break;
        case ExportFormat::kCsv:
            write_csv(out, rows);
            break;
        case ExportFormat::kJson:
            write_json(out, rows);
            break;
        case ExportFormat::kXlsx:
            // Nothing goes to the stream for xlsx; export_rows writes it by path instead.
            break;  // libxlsxwriter writes files by name only
    }
}

std::string export_rows(const std::vector<Row>& rows, ExportFormat format, const std::string& path,
                        TsvCells cells) {
    AtomicFile file(path);
    if (std::string why = file.open(); !why.empty()) return why;
    // xlsx is written to the temporary file by name, and its failure reason goes through
    // file.failure.
    if (format == ExportFormat::kXlsx) {
        if (std::string why = write_xlsx(file.temp_path(), rows); !why.empty())
            return file.failure(why);
    } else {
        write_rows(file.stream(), format, rows, cells);
    }
    // Runs only after all writing succeeded.
    return file.commit();
}

}  // namespace stdcheck
