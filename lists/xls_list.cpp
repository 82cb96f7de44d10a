// The XLS reader: FreeXL parses the compound file and its BIFF records; each
// worksheet's cells go through the table's column rule.
#include "lists/xls_list.h"

#include <freexl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "archive/xml_archive.h"
#include "lists/list_encoding.h"
#include "lists/number_column.h"

namespace stdcheck {
namespace {

// FreeXL keeps every worksheet's cells in one block of rows x columns, made
// as it opens the workbook from each sheet's stated size, used or not: a few
// bytes can state a sheet of 65,536 x 256. The stated cells of all sheets
// together are capped before FreeXL makes them; a real register is far below.
constexpr std::uint64_t kMaxStatedCells = std::uint64_t{16} << 20;

ListRead failed(FileError error, std::string detail) {
    ListRead read;
    read.error = error;
    read.detail = std::move(detail);
    return read;
}

std::string system_reason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// FreeXL opens workbooks by path only: the bytes already read go to a private
// temporary file, which is gone again as soon as FreeXL has it open, so
// nothing of the user's list stays behind.
class TemporaryCopy {
  public:
    explicit TemporaryCopy(std::string_view bytes) {
        const char* folder = std::getenv("TMPDIR");
        path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                "/stdcheck-xls-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) {
            error_ = errno;
            path_.clear();
            return;
        }
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error_ = errno;
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0 && error_ == 0) error_ = errno;
    }
    ~TemporaryCopy() { remove(); }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    // 0 when the copy is whole, else errno.
    int error() const { return error_; }
    const std::string& path() const { return path_; }
    void remove() {
        if (!path_.empty()) ::unlink(path_.c_str());
        path_.clear();
    }

  private:
    std::string path_;
    int error_ = 0;
};

// An open workbook, closed when it goes, as FreeXL asks even after a failed open.
class Workbook {
  public:
    Workbook() = default;
    ~Workbook() {
        if (handle_ != nullptr) freexl_close(handle_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    const void** out() { return &handle_; }
    const void* get() const { return handle_; }
    // Closes the handle for another open.
    void reset() {
        if (handle_ != nullptr) freexl_close(handle_);
        handle_ = nullptr;
    }

  private:
    const void* handle_ = nullptr;
};

// What FreeXL's error code means to the user.
std::string damage(int code) {
    switch (code) {
        case FREEXL_INSUFFICIENT_MEMORY:
            return "too large to read";
        case FREEXL_INVALID_CFBF_HEADER:
        case FREEXL_CFBF_INVALID_SIGNATURE:
            return "not an Excel workbook";
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return "no workbook inside";
        case FREEXL_UNSUPPORTED_CHARSET:
            return "a code page that cannot be read";
        default:
            return "damaged or truncated";
    }
}

unsigned int info(const void* workbook, unsigned short what) {
    unsigned int value = FREEXL_UNKNOWN;
    if (freexl_get_info(workbook, what, &value) != FREEXL_OK) return FREEXL_UNKNOWN;
    return value;
}

// The cells all sheets state, FreeXL's first look, which makes none of them.
std::uint64_t stated_cells(const void* workbook, unsigned int sheets) {
    std::uint64_t cells = 0;
    for (unsigned int i = 0; i < sheets; ++i) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(workbook, static_cast<unsigned short>(i)) != FREEXL_OK ||
            freexl_worksheet_dimensions(workbook, &rows, &columns) != FREEXL_OK)
            continue;
        cells += std::uint64_t{rows} * columns;
    }
    return cells;
}

// Reads the selected worksheet into `read`, under the name `sheet`; `taken`
// counts the bytes of text the cells of every sheet have given.
void read_sheet(const void* workbook, const std::string& sheet, std::int64_t most_text,
                std::int64_t& taken, ListRead& read) {
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (const int code = freexl_worksheet_dimensions(workbook, &rows, &columns);
        code != FREEXL_OK) {
        read = failed(FileError::kNotASpreadsheet, "sheet " + sheet + ": " + damage(code));
        return;
    }
    GbkConverter to_gbk(ListEncoding::kUtf8);
    NumberTaker taker(read, sheet);
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            if (!taker.wants(column)) continue;
            FreeXL_CellValue value{};
            if (const int code = freexl_get_cell_value(workbook, row, column, &value);
                code != FREEXL_OK) {
                read = failed(FileError::kNotASpreadsheet, "sheet " + sheet + ": " + damage(code));
                return;
            }
            std::string cell;
            switch (value.type) {
                case FREEXL_CELL_INT:
                    cell = std::to_string(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell = number_cell_text(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (value.value.text_value != nullptr) cell = value.value.text_value;
                    break;
                default:
                    break;
            }
            if (cell.size() > kMaxListField) {
                taker.cell(column, {}, CellState::kTooLong);
                continue;
            }
            // One shared string can stand in any number of cells.
            taken += static_cast<std::int64_t>(cell.size());
            if (taken > most_text) {
                read = failed(
                    FileError::kTooLarge,
                    "its cells hold more than " + std::to_string(most_text >> 20) + " MiB of text");
                return;
            }
            if (cell.empty()) continue;
            text::Text gbk;
            const bool mended = to_gbk.append(cell, gbk) > 0;
            taker.cell(column, std::move(gbk), mended ? CellState::kMended : CellState::kWhole);
        }
        if (!taker.end_row(static_cast<int>(row) + 1)) break;
    }
    taker.finish();
    if (!read.ok()) read.entries.clear();
}

}  // namespace

std::vector<SheetList> read_xls_sheets(std::string_view bytes, ListRead& failure) {
    failure = {};
    const auto fail = [&failure](FileError error, std::string detail) {
        failure = failed(error, std::move(detail));
        return std::vector<SheetList>{};
    };
    if (bytes.empty()) return fail(FileError::kNotASpreadsheet, "an empty file");
    if (compound_file_kind(bytes) == CompoundFile::kEncryptedPackage)
        return fail(FileError::kNotASpreadsheet, "password-protected");

    TemporaryCopy copy(bytes);
    if (copy.error() != 0) {
        return fail(FileError::kUnreadable,
                    "cannot make a temporary copy to read: " + system_reason(copy.error()));
    }
    Workbook workbook;
    // The first look reads the sheets' stated sizes without making their cells.
    if (const int code = freexl_open_info(copy.path().c_str(), workbook.out()); code != FREEXL_OK)
        return fail(FileError::kNotASpreadsheet, damage(code));
    if (info(workbook.get(), FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        return fail(FileError::kNotASpreadsheet, "password-protected");
    if (stated_cells(workbook.get(), info(workbook.get(), FREEXL_BIFF_SHEET_COUNT)) >
        kMaxStatedCells) {
        return fail(FileError::kTooLarge,
                    "its sheets state more than " + grouped(kMaxStatedCells) + " cells");
    }
    workbook.reset();
    const int opened = freexl_open(copy.path().c_str(), workbook.out());
    copy.remove();
    if (opened != FREEXL_OK) return fail(FileError::kNotASpreadsheet, damage(opened));
    const unsigned int sheets = info(workbook.get(), FREEXL_BIFF_SHEET_COUNT);
    if (sheets == 0) return fail(FileError::kNotASpreadsheet, "no sheet in the workbook");

    const std::int64_t most_text = std::min(
        kMaxWorkbookText, static_cast<std::int64_t>(bytes.size()) + kWorkbookTextAllowance);
    std::int64_t taken = 0;
    std::vector<SheetList> result;
    // FreeXL counts sheets by an unsigned short.
    for (unsigned int i = 0; i < std::min(sheets, 0xFFFFu); ++i) {
        const auto index = static_cast<unsigned short>(i);
        const char* name = nullptr;
        const bool named = freexl_get_worksheet_name(workbook.get(), index, &name) == FREEXL_OK &&
                           name != nullptr && *name != '\0';
        SheetList sheet{named ? name : "Sheet" + std::to_string(i + 1), {}};
        if (const int code = freexl_select_active_worksheet(workbook.get(), index);
            code != FREEXL_OK) {
            return fail(FileError::kNotASpreadsheet, "sheet " + sheet.name + ": " + damage(code));
        }
        read_sheet(workbook.get(), sheet.name, most_text, taken, sheet.read);
        // Past the text cap the rest of the workbook is past it too.
        if (sheet.read.error == FileError::kTooLarge) {
            failure = std::move(sheet.read);
            return {};
        }
        result.push_back(std::move(sheet));
    }
    return result;
}

ListRead read_xls_list(std::string_view bytes) {
    ListRead failure;
    std::vector<SheetList> sheets = read_xls_sheets(bytes, failure);
    if (sheets.empty()) return failure;
    return std::move(sheets.front().read);
}

}  // namespace stdcheck
