#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "batch/statuses.h"
#include "export/export_columns.h"
#include "export/xlsx_writer.h"
#include "lists/number_column.h"
#include "text/escape.h"
#include "text/system_reason.h"
#include "text/utf8.h"

namespace stdcheck {
namespace {

constexpr char kSheetName[] = "批量查询";
constexpr lxw_row_t kTitleRow = 0;
constexpr lxw_row_t kMaxSheetRows = 1048576;  // the titles take one of them
// Widths are in widths of a Latin digit; a CJK character takes about two.
constexpr double kMinColumnWidth = 6;
constexpr double kMaxColumnWidth = 60;
constexpr double kColumnPadding = 2;

// What Excel opens as a link: an address on the web, not longer than it
// takes, and no more links per sheet than it takes. Anything else is written
// as text, so the address is still there.
constexpr std::size_t kMaxLinkLength = 2079;
constexpr int kMaxLinks = LXW_MAX_NUMBER_URLS;

struct WorkbookFree {
    void operator()(lxw_workbook* w) const { lxw_workbook_free(w); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

// The library's failures in the words of our one-line messages; its own
// texts are English.
std::string lxw_failure(lxw_error error) {
    switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return "内存不足";
        case LXW_ERROR_CREATING_XLSX_FILE:
            return "无法创建文件";
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return "临时文件无法创建或读取";
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return "写压缩包出错";
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
            return "单元格文字过长";
        case LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED:
        case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED:
            return "链接过长或过多";
        default:
            return "写工作簿出错（libxlsxwriter 错误 " + std::to_string(static_cast<int>(error)) +
                   "）";
    }
}

// The library's own failures name no cause; errno holds the system's.
std::string close_failure(lxw_error error, int saved_errno) {
    std::string why = lxw_failure(error);
    if (saved_errno != 0) why += "（" + text::system_reason(saved_errno) + "）";
    return why;
}

std::string cell_failure(std::size_t row, int column, lxw_error error) {
    return "第 " + std::to_string(row + 1) + " 行 " + export_column_title(column) + "：" +
           lxw_failure(error);
}

// The same for GBK text, which needs no conversion: a double-byte character
// is also two wide.
double display_width_gbk(std::string_view gbk) {
    return static_cast<double>(gbk.size());
}

// Characters in UTF-8 text: the bytes that do not continue one.
std::size_t utf8_length(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The first `characters` characters of UTF-8 text.
std::string_view utf8_prefix(std::string_view utf8, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && seen++ == characters)
            return utf8.substr(0, i);
    }
    return utf8;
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

std::string xlsx_cell_text(std::string_view utf8) {
    std::string cell = text::escape_excel_text(utf8);
    if (utf8_length(cell) <= kMaxCellCharacters) return cell;
    // Escaping only lengthens the text, so a cut of the text itself that is
    // escaped again fits once it leaves room for what the escapes add.
    const std::size_t room = kMaxCellCharacters - utf8_length(kCutMark);
    std::size_t keep = room;
    for (;;) {
        cell = text::escape_excel_text(utf8_prefix(utf8, keep));
        const std::size_t length = utf8_length(cell);
        if (length <= room) break;
        keep -= length - room;
    }
    return cell + kCutMark;
}

std::string write_xlsx(const std::string& path, const std::vector<Row>& rows) {
    if (rows.size() >= kMaxSheetRows)
        return "行数（" + std::to_string(rows.size()) + "）超过一张工作表能放的 " +
               std::to_string(kMaxSheetRows - 1) + " 行";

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
    std::vector<std::pair<Status, lxw_format*>> status_fills;
    for (const Status s : kRowStatuses)
        status_fills.emplace_back(s, fill(status_fill(s)));

    // Columns are sized before any row is written: constant memory mode
    // cannot go back to the rows.
    std::array<double, kExportColumnCount> widths{};
    for (int c = 0; c < kExportColumnCount; ++c)
        widths[static_cast<std::size_t>(c)] = text::display_width(export_column_title(c));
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
            const std::string value = xlsx_cell_text(export_cell_utf8(row, c));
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
                    if (row.status == status) format = f;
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

namespace {

// A date or time's text ("2024-03-01", "08:30:00", or both) as the library
// takes it; nullopt when it does not read so.
std::optional<lxw_datetime> datetime_of(const XlsCell& cell) {
    lxw_datetime d{};
    int read = 0;
    switch (cell.kind) {
        case XlsCell::kDate:
            read = std::sscanf(cell.text.c_str(), "%4d-%2d-%2d", &d.year, &d.month, &d.day) == 3;
            break;
        case XlsCell::kDateTime:
            read = std::sscanf(cell.text.c_str(), "%4d-%2d-%2d %2d:%2d:%lf", &d.year, &d.month,
                               &d.day, &d.hour, &d.min, &d.sec) == 6;
            break;
        case XlsCell::kTime:
            read = std::sscanf(cell.text.c_str(), "%2d:%2d:%lf", &d.hour, &d.min, &d.sec) == 3;
            break;
        default:
            break;
    }
    if (read == 0) return std::nullopt;
    return d;
}

}  // namespace

std::string write_xlsx_copy(const std::string& path, const std::vector<XlsSheet>& sheets) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    Workbook book(workbook_new_opt(path.c_str(), &options));
    if (!book) return lxw_failure(LXW_ERROR_MEMORY_MALLOC_FAILED);
    lxw_format* formats[3] = {};
    const char* codes[3] = {"yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", "hh:mm:ss"};
    for (int i = 0; i < 3; ++i) {
        formats[i] = workbook_add_format(book.get());
        format_set_num_format(formats[i], codes[i]);
    }
    const auto format_of = [&](XlsCell::Kind kind) {
        return formats[kind == XlsCell::kDate ? 0 : kind == XlsCell::kDateTime ? 1 : 2];
    };
    for (const XlsSheet& s : sheets) {
        if (workbook_validate_sheet_name(book.get(), s.name.c_str()) != LXW_NO_ERROR)
            return "工作表名“" + s.name + "”不能用在 .xlsx 工作簿里";
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), s.name.c_str());
        if (sheet == nullptr) return lxw_failure(LXW_ERROR_MEMORY_MALLOC_FAILED);
        std::map<std::uint32_t, double> widths;
        for (const XlsCell& c : s.cells) {
            const double shown = c.kind == XlsCell::kText     ? text::display_width(c.text)
                                 : c.kind == XlsCell::kNumber ? number_cell_text(c.number).size()
                                                              : c.text.size();
            widths[c.column] = std::max(widths[c.column], shown);
        }
        for (const auto& [column, width] : widths) {
            const auto col = static_cast<lxw_col_t>(column);
            const double w = std::clamp(width + kColumnPadding, kMinColumnWidth, kMaxColumnWidth);
            if (const lxw_error e = worksheet_set_column(sheet, col, col, w, nullptr))
                return lxw_failure(e);
        }
        for (const XlsCell& c : s.cells) {
            const auto row = static_cast<lxw_row_t>(c.row);
            const auto col = static_cast<lxw_col_t>(c.column);
            lxw_error e = LXW_NO_ERROR;
            if (c.kind == XlsCell::kNumber) {
                e = worksheet_write_number(sheet, row, col, c.number, nullptr);
            } else if (std::optional<lxw_datetime> d = datetime_of(c)) {
                e = worksheet_write_datetime(sheet, row, col, &*d, format_of(c.kind));
            } else {
                e = worksheet_write_string(sheet, row, col, xlsx_cell_text(c.text).c_str(),
                                           nullptr);
            }
            if (e != LXW_NO_ERROR)
                return "工作表“" + s.name + "”第 " + std::to_string(c.row + 1) + " 行：" +
                       lxw_failure(e);
        }
    }
    errno = 0;
    const lxw_error e = workbook_close(book.release());
    const int saved_errno = errno;
    if (e != LXW_NO_ERROR) return close_failure(e, saved_errno);
    return {};
}

}  // namespace stdcheck
