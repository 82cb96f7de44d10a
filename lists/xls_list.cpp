// The XLS reader: the sheets' stated sizes checked first, then FreeXL parses
// the BIFF records in a child process and hands the cells back; each
// worksheet's cells go through the table's column rule.
#include "lists/xls_list.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "archive/compound_file.h"
#include "archive/xml_archive.h"
#include "lists/list_encoding.h"
#include "lists/number_column.h"
#include "text/system_reason.h"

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

// FreeXL opens workbooks by path only: the bytes already read go to a private
// temporary file, removed as soon as the workbook is read, so nothing of the
// user's list stays behind.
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

// What FreeXL's error code means to the user.
std::string damage(int code) {
    switch (code) {
        case FREEXL_INSUFFICIENT_MEMORY:
            return "太大，读不下";
        case FREEXL_INVALID_CFBF_HEADER:
        case FREEXL_CFBF_INVALID_SIGNATURE:
            return "不是 Excel 工作簿";
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return "里面没有工作簿";
        case FREEXL_UNSUPPORTED_CHARSET:
            return "代码页无法识别";
        default:
            return "文件损坏或不完整";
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

// FreeXL reads a crafted workbook out of bounds and can crash on one, so it
// runs in a child process of its own, which hands the cells over a pipe in
// pieces: a kind byte, then its fields. The child dying, or going silent for
// kChildSilence, makes the workbook a damaged one, not the program's end.
enum Piece : char {
    kSheetPiece = 'S',    // u32 length, the name (UTF-8)
    kCellPiece = 'C',     // u32 row, u32 column, u32 length, the text (UTF-8)
    kTooLongPiece = 'L',  // u32 row, u32 column: a cell over kMaxListField
    // Cells read whole, for a copy: a number's 8 bytes, or a date's or a
    // time's text in its own kind of piece.
    kNumberPiece = 'N',    // u32 row, u32 column, the double
    kDatePiece = 'D',      // u32 row, u32 column, u32 length, yyyy-mm-dd
    kDateTimePiece = 'M',  // ... yyyy-mm-dd hh:mm:ss
    kTimePiece = 'H',      // ... hh:mm:ss
    kFailedPiece = 'F',    // u32 FreeXL's error code
    kPasswordPiece = 'P',  // the workbook has a password
    kTooMuchPiece = 'T',   // the cells' text past the cap
    kEndPiece = 'E',
};
constexpr int kChildSilence = 60'000;  // ms

class PieceWriter {
  public:
    explicit PieceWriter(int fd) : fd_(fd) {}
    void kind(Piece p) { out_.push_back(p); }
    void number(std::uint32_t n) { out_.append(reinterpret_cast<const char*>(&n), sizeof n); }
    void real(double d) { out_.append(reinterpret_cast<const char*>(&d), sizeof d); }
    void text(std::string_view t) {
        number(static_cast<std::uint32_t>(t.size()));
        out_.append(t);
        if (out_.size() >= (std::size_t{64} << 10)) flush();
    }
    void flush() {
        std::size_t written = 0;
        while (written < out_.size()) {
            const ssize_t n = ::write(fd_, out_.data() + written, out_.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(1);
            written += static_cast<std::size_t>(n);
        }
        out_.clear();
    }

  private:
    int fd_;
    std::string out_;
};

// A cell's value as text: "" for an empty one.
std::string cell_text(const FreeXL_CellValue& value) {
    switch (value.type) {
        case FREEXL_CELL_INT:
            return std::to_string(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return number_cell_text(value.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return value.value.text_value != nullptr ? value.value.text_value : "";
        default:
            return {};
    }
}

// The piece a cell read whole goes in.
Piece whole_piece(const FreeXL_CellValue& value) {
    switch (value.type) {
        case FREEXL_CELL_INT:
        case FREEXL_CELL_DOUBLE:
            return kNumberPiece;
        case FREEXL_CELL_DATE:
            return kDatePiece;
        case FREEXL_CELL_DATETIME:
            return kDateTimePiece;
        case FREEXL_CELL_TIME:
            return kTimePiece;
        default:
            return kCellPiece;
    }
}

// The child: reads the workbook at `path` with FreeXL and writes its pieces
// to `fd`; never returns. `whole`: every cell as it is kept, however long,
// for a copy; else as a list reads it, as text.
[[noreturn]] void read_in_child(const char* path, int fd, std::int64_t most_text, bool whole) {
    PieceWriter out(fd);
    const auto fail = [&out](int code) {
        out.kind(kFailedPiece);
        out.number(static_cast<std::uint32_t>(code));
        out.flush();
        _exit(0);
    };
    const void* workbook = nullptr;
    const int opened = freexl_open(path, &workbook);
    // FreeXL has read what it needs; the parent removes the copy too, whatever the child does.
    ::unlink(path);
    if (opened != FREEXL_OK) fail(opened);
    if (info(workbook, FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED) {
        out.kind(kPasswordPiece);
        out.flush();
        _exit(0);
    }
    std::int64_t taken = 0;
    // FreeXL counts sheets by an unsigned short.
    const unsigned int sheets = std::min(info(workbook, FREEXL_BIFF_SHEET_COUNT), 0xFFFFu);
    for (unsigned int i = 0; i < sheets; ++i) {
        const auto index = static_cast<unsigned short>(i);
        const char* name = nullptr;
        const bool named = freexl_get_worksheet_name(workbook, index, &name) == FREEXL_OK &&
                           name != nullptr && *name != '\0';
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (const int code = freexl_select_active_worksheet(workbook, index); code != FREEXL_OK)
            fail(code);
        if (const int code = freexl_worksheet_dimensions(workbook, &rows, &columns);
            code != FREEXL_OK)
            fail(code);
        out.kind(kSheetPiece);
        out.text(named ? std::string(name) : "Sheet" + std::to_string(i + 1));
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value{};
                if (const int code = freexl_get_cell_value(workbook, row, column, &value);
                    code != FREEXL_OK)
                    fail(code);
                const std::string cell = cell_text(value);
                if (cell.empty()) continue;
                if (whole && whole_piece(value) == kNumberPiece) {
                    out.kind(kNumberPiece);
                    out.number(row);
                    out.number(column);
                    out.real(value.type == FREEXL_CELL_INT
                                 ? static_cast<double>(value.value.int_value)
                                 : value.value.double_value);
                    continue;
                }
                if (!whole && cell.size() > kMaxListField) {
                    out.kind(kTooLongPiece);
                    out.number(row);
                    out.number(column);
                    continue;
                }
                // One shared string can stand in any number of cells.
                taken += static_cast<std::int64_t>(cell.size());
                if (taken > most_text) {
                    out.kind(kTooMuchPiece);
                    out.flush();
                    _exit(0);
                }
                out.kind(whole ? whole_piece(value) : kCellPiece);
                out.number(row);
                out.number(column);
                out.text(cell);
            }
        }
    }
    out.kind(kEndPiece);
    out.flush();
    _exit(0);
}

// Runs the child over the workbook at `path`; its pieces, or nullopt with
// `failure` set.
std::optional<std::string> pieces_from_child(const std::string& path, std::int64_t most_text,
                                             bool whole, ListRead& failure) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        failure = failed(FileError::kUnreadable, "无法开始读取：" + text::system_reason(errno));
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        failure = failed(FileError::kUnreadable, "无法开始读取：" + text::system_reason(errno));
        ::close(ends[0]);
        ::close(ends[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(ends[0]);
        read_in_child(path.c_str(), ends[1], most_text, whole);
    }
    ::close(ends[1]);
    // Every piece is a few bytes more than the text it carries, one per cell at most.
    const std::size_t most = static_cast<std::size_t>(most_text) + 16 * kMaxStatedCells;
    std::string pieces;
    bool silent = false;
    bool too_much = false;
    char chunk[64 << 10];
    for (;;) {
        pollfd p{ends[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, kChildSilence);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            silent = true;
            break;
        }
        const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pieces.append(chunk, static_cast<std::size_t>(n));
        if (pieces.size() > most) {
            too_much = true;
            break;
        }
    }
    ::close(ends[0]);
    if (silent || too_much) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (too_much) {
        failure = failed(FileError::kTooLarge, "单元格文字过多");
    } else if (silent) {
        failure = failed(FileError::kNotASpreadsheet, "文件损坏：读取时没有响应");
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failure = failed(FileError::kNotASpreadsheet, "文件损坏：读取中断");
    } else {
        return pieces;
    }
    return std::nullopt;
}

// Reads the pieces the child wrote, in order.
class PieceReader {
  public:
    explicit PieceReader(std::string_view pieces) : in_(pieces) {}
    bool kind(char& k) {
        if (!take(1)) return false;
        k = taken_[0];
        return true;
    }
    bool number(std::uint32_t& n) {
        if (!take(sizeof n)) return false;
        std::memcpy(&n, taken_.data(), sizeof n);
        return true;
    }
    bool real(double& d) {
        if (!take(sizeof d)) return false;
        std::memcpy(&d, taken_.data(), sizeof d);
        return true;
    }
    bool text(std::string_view& t) {
        std::uint32_t length = 0;
        if (!number(length) || !take(length)) return false;
        t = taken_;
        return true;
    }

  private:
    bool take(std::size_t n) {
        if (in_.size() < n) return false;
        taken_ = in_.substr(0, n);
        in_.remove_prefix(n);
        return true;
    }
    std::string_view in_;
    std::string_view taken_;
};

// One worksheet as its cells arrive, through the table's column rule.
class SheetReader {
  public:
    explicit SheetReader(std::string name) : sheet_{std::move(name), {}} {
        taker_.emplace(sheet_.read, sheet_.name);
    }
    void cell(std::uint32_t row, std::uint32_t column, std::string_view utf8, bool too_long) {
        if (full_) return;
        if (row != row_) {
            if (has_row_ && !taker_->end_row(static_cast<int>(row_) + 1)) {
                full_ = true;
                return;
            }
            row_ = row;
        }
        has_row_ = true;
        if (!taker_->wants(column)) return;
        if (too_long) {
            taker_->cell(column, {}, CellState::kTooLong);
            return;
        }
        text::Text gbk;
        const bool mended = to_gbk_.append(utf8, gbk) > 0;
        taker_->cell(column, std::move(gbk), mended ? CellState::kMended : CellState::kWhole);
    }
    SheetList finish() {
        if (!full_ && (!has_row_ || taker_->end_row(static_cast<int>(row_) + 1))) taker_->finish();
        taker_.reset();
        if (!sheet_.read.ok()) sheet_.read.entries.clear();
        return std::move(sheet_);
    }

  private:
    SheetList sheet_;
    std::optional<NumberTaker> taker_;  // over sheet_.read, which stays where it is
    GbkConverter to_gbk_{ListEncoding::kUtf8};
    std::uint32_t row_ = 0;
    bool has_row_ = false;
    bool full_ = false;
};

}  // namespace

namespace {

// What the pieces of a workbook are handed to, in order: each sheet, then its cells.
class PieceVisitor {
  public:
    virtual ~PieceVisitor() = default;
    virtual void sheet(std::string_view name) = 0;
    // `text` for the pieces that carry one, `number` for a number piece.
    virtual void cell(Piece kind, std::uint32_t row, std::uint32_t column, std::string_view text,
                      double number) = 0;
};

// Reads the workbook in `bytes` through the child, handing its pieces to
// `visitor`; false with `failure` saying why it could not be read.
bool visit_pieces(std::string_view bytes, bool whole, PieceVisitor& visitor, ListRead& failure) {
    failure = {};
    const auto fail = [&failure](FileError error, std::string detail) {
        failure = failed(error, std::move(detail));
        return false;
    };
    if (bytes.empty()) return fail(FileError::kNotASpreadsheet, "空文件");
    if (compound_file_kind(bytes) == CompoundFile::kEncryptedPackage)
        return fail(FileError::kNotASpreadsheet, "设有密码");

    const std::optional<std::uint64_t> stated = stated_cells(bytes);
    if (!stated) return fail(FileError::kNotASpreadsheet, "文件损坏，或里面没有工作簿");
    if (*stated > kMaxStatedCells) {
        return fail(FileError::kTooLarge,
                    "工作表声明的单元格超过 " + grouped(kMaxStatedCells) + " 个");
    }

    const std::int64_t most_text = std::min(
        kMaxWorkbookText, static_cast<std::int64_t>(bytes.size()) + kWorkbookTextAllowance);
    std::optional<std::string> pieces;
    {
        TemporaryCopy copy(bytes);
        if (copy.error() != 0) {
            return fail(FileError::kUnreadable,
                        "无法建立读取用的临时副本：" + text::system_reason(copy.error()));
        }
        pieces = pieces_from_child(copy.path(), most_text, whole, failure);
        if (!pieces) return false;
    }

    PieceReader in(*pieces);
    const auto damaged = [&fail] {
        return fail(FileError::kNotASpreadsheet, "文件损坏：读取中断");
    };
    bool any_sheet = false;
    for (;;) {
        char kind = 0;
        if (!in.kind(kind)) return damaged();
        std::uint32_t row = 0;
        std::uint32_t column = 0;
        std::uint32_t code = 0;
        double number = 0;
        std::string_view text;
        switch (kind) {
            case kSheetPiece:
                if (!in.text(text)) return damaged();
                visitor.sheet(text);
                any_sheet = true;
                break;
            case kCellPiece:
            case kTooLongPiece:
            case kDatePiece:
            case kDateTimePiece:
            case kTimePiece:
            case kNumberPiece:
                if (!any_sheet || !in.number(row) || !in.number(column) ||
                    (kind == kNumberPiece && !in.real(number)) ||
                    (kind != kNumberPiece && kind != kTooLongPiece && !in.text(text)))
                    return damaged();
                visitor.cell(static_cast<Piece>(kind), row, column, text, number);
                break;
            case kFailedPiece:
                if (!in.number(code)) return damaged();
                return fail(FileError::kNotASpreadsheet, damage(static_cast<int>(code)));
            case kPasswordPiece:
                return fail(FileError::kNotASpreadsheet, "设有密码");
            case kTooMuchPiece:
                return fail(FileError::kTooLarge,
                            "单元格文字超过 " + std::to_string(most_text >> 20) + " MiB");
            case kEndPiece:
                if (!any_sheet) return fail(FileError::kNotASpreadsheet, "工作簿里没有工作表");
                return true;
            default:
                return damaged();
        }
    }
}

// The sheets as lists, each through the table's column rule.
class ListVisitor final : public PieceVisitor {
  public:
    void sheet(std::string_view name) override {
        if (sheet_) result.push_back(sheet_->finish());
        sheet_.emplace(std::string(name));
    }
    void cell(Piece kind, std::uint32_t row, std::uint32_t column, std::string_view text,
              double) override {
        sheet_->cell(row, column, text, kind == kTooLongPiece);
    }
    std::vector<SheetList> finish() {
        if (sheet_) result.push_back(sheet_->finish());
        sheet_.reset();
        return std::move(result);
    }

  private:
    std::vector<SheetList> result;
    std::optional<SheetReader> sheet_;
};

// The sheets' cells as they are kept.
class CellsVisitor final : public PieceVisitor {
  public:
    void sheet(std::string_view name) override { sheets.push_back({std::string(name), {}}); }
    void cell(Piece kind, std::uint32_t row, std::uint32_t column, std::string_view text,
              double number) override {
        XlsCell c{row, column, XlsCell::kText, std::string(text), number};
        if (kind == kNumberPiece) c.kind = XlsCell::kNumber;
        if (kind == kDatePiece) c.kind = XlsCell::kDate;
        if (kind == kDateTimePiece) c.kind = XlsCell::kDateTime;
        if (kind == kTimePiece) c.kind = XlsCell::kTime;
        sheets.back().cells.push_back(std::move(c));
    }
    std::vector<XlsSheet> sheets;
};

}  // namespace

bool holds_older_workbook(std::string_view bytes) {
    return compound_file_kind(bytes) == CompoundFile::kOlderFormat;
}

std::vector<SheetList> read_xls_sheets(std::string_view bytes, ListRead& failure) {
    ListVisitor lists;
    if (!visit_pieces(bytes, false, lists, failure)) return {};
    return lists.finish();
}

std::vector<XlsSheet> read_xls_cells(std::string_view bytes, ListRead& failure) {
    CellsVisitor cells;
    if (!visit_pieces(bytes, true, cells, failure)) return {};
    return std::move(cells.sheets);
}

ListRead read_xls_list(std::string_view bytes, const std::vector<std::string>& wanted) {
    ListRead failure;
    std::vector<SheetList> sheets = read_xls_sheets(bytes, failure);
    if (sheets.empty()) return failure;
    // A sheet past a cap of its own makes the workbook's read fail, as in an .xlsx.
    for (SheetList& sheet : sheets)
        if (!sheet.read.ok()) return std::move(sheet.read);
    ListRead read = choose_sheets(std::move(sheets), wanted);
    if (!read.ok()) read.entries.clear();
    return read;
}

}  // namespace stdcheck
