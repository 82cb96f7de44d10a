// The spreadsheet export, through libxlsxwriter: one sheet, the titles bold
// and frozen above an autofilter, each status cell coloured by its status and
// the search URLs as links.
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "batch/statuses.h"
#include "export/export.h"
#include "export/export_columns.h"

namespace stdcheck {
namespace {

constexpr char kSheetName[] = "批量查询";
constexpr lxw_row_t kTitleRow = 0;
constexpr lxw_row_t kMaxSheetRows = 1048576;  // the titles take one of them
// Widths are in widths of a Latin digit; a CJK character takes about two.
constexpr double kMinColumnWidth = 6;
constexpr double kMaxColumnWidth = 60;
constexpr double kColumnPadding = 2;

// Light fills, so the status text stays readable on them.
constexpr lxw_color_t kCurrentFill = 0xC6EFCE;  // green
constexpr lxw_color_t kNewerFill = 0xFFE699;    // amber
constexpr lxw_color_t kUnknownFill = 0xD9D9D9;  // grey

// What Excel opens as a link: an address on the web, not longer than it
// takes, and no more links per sheet than it takes. Anything else is written
// as text, so the address is still there.
constexpr std::size_t kMaxLinkLength = 2079;
constexpr int kMaxLinks = LXW_MAX_NUMBER_URLS;

struct WorkbookFree {
    void operator()(lxw_workbook* w) const { lxw_workbook_free(w); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

// The library's text, as a clause of our one-line messages: without its full stop.
std::string lxw_failure(lxw_error error) {
    std::string why = lxw_strerror(error);
    if (!why.empty() && why.back() == '.') why.pop_back();
    return why;
}

// The library's own failures name no cause; errno holds the system's.
std::string close_failure(lxw_error error, int saved_errno) {
    std::string why = lxw_failure(error);
    if (saved_errno != 0) why += std::string(" (") + std::strerror(saved_errno) + ")";
    return why;
}

std::string cell_failure(std::size_t row, int column, lxw_error error) {
    return "row " + std::to_string(row + 1) + ", " + export_column_title(column) + ": " +
           lxw_failure(error);
}

// Width in Latin characters of UTF-8 text: a character outside ASCII counts two.
double display_width_utf8(std::string_view utf8) {
    double width = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            width += 1;
        } else if ((byte & 0xC0) != 0x80) {
            width += 2;
        }
    }
    return width;
}

// The same for GBK text, which needs no conversion: a double-byte character
// is also two wide.
double display_width_gbk(std::string_view gbk) {
    return static_cast<double>(gbk.size());
}

// Excel reads "_xHHHH_" in a cell as the character U+HHHH (libxlsxwriter
// writes control characters that way); a text that holds such a sequence
// itself keeps it by escaping its underscore as "_x005F_".
bool is_excel_escape(std::string_view s, std::size_t at) {
    constexpr std::size_t kLength = 7;  // _xHHHH_
    if (s.size() - at < kLength || s[at] != '_' || s[at + 1] != 'x' || s[at + 6] != '_')
        return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(at) + 2,
                       s.begin() + static_cast<std::ptrdiff_t>(at) + 6,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string excel_text(std::string utf8) {
    if (utf8.find("_x") == std::string::npos) return utf8;
    std::string out;
    out.reserve(utf8.size() + 14);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (is_excel_escape(utf8, i)) out.append("_x005F");
        out.push_back(utf8[i]);
    }
    return out;
}

bool is_web_address(std::string_view url) {
    const auto starts = [&](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    return starts("http://") || starts("https://");
}

// A label written as a number only when the number reads exactly as the list
// shows it ("7", not "007" or " 7"), so the cell and the list agree.
bool index_as_number(const text::Text& label, double& number) {
    const auto value = index_value(label);
    if (!value || std::to_string(*value) != label) return false;
    number = static_cast<double>(*value);
    return true;
}

}  // namespace

std::string write_xlsx(const std::string& path, const std::vector<Row>& rows) {
    if (rows.size() >= kMaxSheetRows)
        return "more rows (" + std::to_string(rows.size()) + ") than a sheet holds (" +
               std::to_string(kMaxSheetRows - 1) + ")";

    // Rows go to disk as they are written, so memory stays flat however long
    // the list is.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    Workbook book(workbook_new_opt(path.c_str(), &options));
    if (!book) return lxw_failure(LXW_ERROR_MEMORY_MALLOC_FAILED);
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), kSheetName);
    if (sheet == nullptr) return lxw_failure(LXW_ERROR_MEMORY_MALLOC_FAILED);

    lxw_format* title_format = workbook_add_format(book.get());
    format_set_bold(title_format);
    const auto fill = [&](lxw_color_t color) {
        lxw_format* f = workbook_add_format(book.get());
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, color);
        return f;
    };
    const std::array<std::pair<const text::Text*, lxw_format*>, 3> status_fills = {{
        {&status_current_edition(), fill(kCurrentFill)},
        {&status_newer_edition(), fill(kNewerFill)},
        {&status_unknown(), fill(kUnknownFill)},
    }};

    // Columns are sized before any row is written: constant memory mode
    // cannot go back to the rows.
    std::array<double, kExportColumnCount> widths{};
    for (int c = 0; c < kExportColumnCount; ++c)
        widths[static_cast<std::size_t>(c)] = display_width_utf8(export_column_title(c));
    for (const Row& row : rows) {
        for (int c = 0; c < kExportColumnCount; ++c) {
            double& w = widths[static_cast<std::size_t>(c)];
            w = std::max(w, display_width_gbk(export_cell(row, c)));
        }
    }
    for (int c = 0; c < kExportColumnCount; ++c) {
        const double w = std::clamp(widths[static_cast<std::size_t>(c)] + kColumnPadding,
                                    kMinColumnWidth, kMaxColumnWidth);
        const auto col = static_cast<lxw_col_t>(c);
        if (const lxw_error e = worksheet_set_column(sheet, col, col, w, nullptr))
            return lxw_failure(e);
    }

    for (int c = 0; c < kExportColumnCount; ++c) {
        const lxw_error e = worksheet_write_string(sheet, kTitleRow, static_cast<lxw_col_t>(c),
                                                   export_column_title(c).c_str(), title_format);
        if (e != LXW_NO_ERROR) return lxw_failure(e);
    }
    worksheet_freeze_panes(sheet, kTitleRow + 1, 0);
    const auto last_row = static_cast<lxw_row_t>(kTitleRow + rows.size());
    if (const lxw_error e =
            worksheet_autofilter(sheet, kTitleRow, 0, last_row, kExportColumnCount - 1))
        return lxw_failure(e);

    int links = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const auto sheet_row = static_cast<lxw_row_t>(kTitleRow + 1 + r);
        for (int c = 0; c < kExportColumnCount; ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            lxw_error e = LXW_NO_ERROR;
            if (c == kExportIndex) {
                double number = 0;
                if (index_as_number(row.cell(c), number)) {
                    if ((e = worksheet_write_number(sheet, sheet_row, col, number, nullptr)))
                        return cell_failure(r, c, e);
                    continue;
                }
            }
            const std::string value = excel_text(export_cell_utf8(row, c));
            if (c == kExportUrl && links < kMaxLinks && value.size() <= kMaxLinkLength &&
                is_web_address(value)) {
                e = worksheet_write_url(sheet, sheet_row, col, value.c_str(), nullptr);
                if (e == LXW_NO_ERROR) {
                    ++links;
                    continue;
                }
                if (e == LXW_ERROR_MEMORY_MALLOC_FAILED) return cell_failure(r, c, e);
                // Refused as a link: kept as text below.
            }
            lxw_format* format = nullptr;
            if (c == kExportStatus) {
                for (const auto& [status, f] : status_fills) {
                    if (row.cell(c) == *status) format = f;
                }
            }
            e = worksheet_write_string(sheet, sheet_row, col, value.c_str(), format);
            if (e != LXW_NO_ERROR) return cell_failure(r, c, e);
        }
    }

    errno = 0;
    const lxw_error e = workbook_close(book.release());
    const int saved_errno = errno;
    if (e != LXW_NO_ERROR) return close_failure(e, saved_errno);
    return {};
}

}  // namespace stdcheck
