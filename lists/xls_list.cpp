// The XLS reader: FreeXL parses the compound file and its BIFF records; each
// worksheet's cells go through the table's column rule.
#include "lists/xls_list.h"

#include <freexl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "archive/compound_file.h"
#include "archive/xml_archive.h"
#include "lists/list_encoding.h"
#include "lists/number_column.h"

namespace stdcheck {
namespace {

// FreeXL keeps every worksheet's cells in one block of rows x columns (16
// bytes a cell), made as it opens the workbook from each sheet's stated size,
// used or not: a few bytes can state sheets of 65,536 x 256. The stated cells
// of all sheets together are capped before FreeXL makes them, at 128 MiB of
// its blocks; a register of 65,536 rows in 100 columns is below.
constexpr std::uint64_t kMaxStatedCells = std::uint64_t{8} << 20;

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

std::uint16_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t u32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2))
                                                        << 16;
}

// The cells the sheets' DIMENSIONS records state, read from the workbook
// stream before FreeXL sees it; past kMaxStatedCells the count stops there.
// nullopt when the compound file holds no workbook stream it can reach.
std::optional<std::uint64_t> stated_cells(std::string_view bytes) {
    std::optional<std::string> stream = compound_file_stream(bytes, "Workbook");
    if (!stream) stream = compound_file_stream(bytes, "Book");  // BIFF5, Excel 95
    if (!stream) return std::nullopt;
    constexpr std::uint16_t kDimensions = 0x0200;
    const std::string_view records = *stream;
    std::uint64_t cells = 0;
    for (std::size_t at = 0; at + 4 <= records.size() && cells <= kMaxStatedCells;) {
        const std::uint16_t id = u16(records, at);
        const std::uint16_t length = u16(records, at + 2);
        const std::string_view data = records.substr(at + 4, length);
        if (id == kDimensions && data.size() >= 14) {  // BIFF8: 32-bit rows
            cells += std::uint64_t{u32(data, 4)} * u16(data, 10);
        } else if (id == kDimensions && data.size() >= 10) {
            cells += std::uint64_t{u16(data, 2)} * u16(data, 6);
        }
        at += 4 + std::size_t{length};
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

    const std::optional<std::uint64_t> stated = stated_cells(bytes);
    if (!stated) return fail(FileError::kNotASpreadsheet, "damaged, or no workbook inside");
    if (*stated > kMaxStatedCells) {
        return fail(FileError::kTooLarge,
                    "its sheets state more than " + grouped(kMaxStatedCells) + " cells");
    }

    TemporaryCopy copy(bytes);
    if (copy.error() != 0) {
        return fail(FileError::kUnreadable,
                    "cannot make a temporary copy to read: " + system_reason(copy.error()));
    }
    Workbook workbook;
    const int opened = freexl_open(copy.path().c_str(), workbook.out());
    copy.remove();
    if (opened != FREEXL_OK) return fail(FileError::kNotASpreadsheet, damage(opened));
    if (info(workbook.get(), FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        return fail(FileError::kNotASpreadsheet, "password-protected");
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
