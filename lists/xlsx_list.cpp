// The XLSX reader: the first sheet of a workbook, with its shared strings,
// inline strings and numbers.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/first_sheet.h"
#include "archive/shared_strings.h"
#include "archive/xml_archive.h"
#include "lists/list_encoding.h"
#include "lists/number_column.h"
#include "lists/sheet_choice.h"
#include "lists/xlsx_list.h"
#include "text/utf8.h"

namespace stdcheck {
namespace {

// The widest reference a sheet can hold is XFD: three letters.
constexpr int kMaxColumnLetters = 3;

// A number cell's value: the shared reading of it, or the text as written
// when it is no number.
std::string format_number(std::string_view v) {
    // from_chars must consume the whole text and give a finite value: "12.50" goes through
    // number_cell_text, while "", "1.5x" or an out-of-range "1e999" come back exactly as written.
    double value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value))
        return std::string(v);
    return number_cell_text(value);
}

// A cell reference's 0-based column: "C5" is 2; nullopt for no reference.
std::optional<std::size_t> column_of(const char* reference) {
    // Letters are folded to upper case and read in base 26 with A=1 up to the first non-letter:
    // "C5" is 3, so 2; "AA1" is 27, so 26; "XFD1" is 16384, so 16383. A fourth letter, or a
    // reference starting with a digit, gives nullopt.
    if (reference == nullptr) return std::nullopt;
    std::size_t column = 0;
    int letters = 0;
    for (const char* p = reference; *p != '\0'; ++p) {
        char c = *p;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        if (++letters > kMaxColumnLetters) return std::nullopt;
        column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
    }
    if (letters == 0) return std::nullopt;
    return column - 1;
}

// A row's 1-based number from its r attribute; nullopt when absent or not one.
std::optional<int> row_number(const char* r) {
    // The whole attribute must be a positive decimal, so "0", "-3", "7a" and "" all give nullopt.
    if (r == nullptr) return std::nullopt;
    int row = 0;
    const char* end = r + std::char_traits<char>::length(r);
    const auto [ptr, ec] = std::from_chars(r, end, row);
    if (ec != std::errc() || ptr != end || row <= 0) return std::nullopt;
    return row;
}

// Handles the events of one sheet part. It ignores everything until sheetData opens and tracks
// row, cell, value and inline-string nesting with flags. It collects text only for cells the taker
// wants and resolves each such cell when it closes. Parsing halts when sheetData ends or when the
// taker refuses further rows.
class SheetHandler final : public XmlHandler {
  public:
    // `taken`: bytes of text taken so far from every sheet of the workbook.
    SheetHandler(const SharedStringsHandler& shared, const XmlArchive& archive,
                 GbkConverter& to_gbk, NumberTaker& taker, std::int64_t& taken)
        : shared_(shared), archive_(archive), to_gbk_(to_gbk), taker_(taker), taken_(taken) {}

    void start(std::string_view name, const char** attributes) override {
        if (!in_data_) {
            in_data_ = name == "sheetData";
            return;
        }
        if (name == "row") {
            in_row_ = true;
            next_column_ = 0;
            // A row with no valid r follows the previous row; the first such row is 1, since row_
            // starts at 0.
            row_ = row_number(attribute(attributes, "r")).value_or(row_ + 1);
        } else if (name == "c" && in_row_) {
            in_cell_ = true;
            // A cell with no valid r takes the column after the previous cell of this row: r="B3"
            // followed by a bare cell gives column 2.
            column_ = column_of(attribute(attributes, "r")).value_or(next_column_);
            next_column_ = column_ + 1;
            const char* type = attribute(attributes, "t");
            // An absent t attribute means a number cell.
            type_ = type ? type : "n";
            // Decided per cell: an unwanted cell's text is dropped in text(), and finish_cell
            // never runs for it.
            wanted_ = taker_.wants(column_);
            value_.clear();
            value_too_long_ = false;
            has_inline_ = false;
        } else if (in_cell_ && name == "v") {
            in_value_ = true;
        } else if (in_cell_ && name == "is") {
            in_inline_ = true;
            has_inline_ = true;
        } else if (in_inline_) {
            inline_.start(name);
        }
    }

    void end(std::string_view name) override {
        if (name == "sheetData") {
            in_data_ = false;
            // Halting here skips whatever the part holds after its cell data.
            halt();
        } else if (name == "row" && in_row_) {
            in_row_ = false;
            // The taker's false ends the reading of this sheet at this row.
            if (!taker_.end_row(row_)) halt();
        } else if (name == "c" && in_cell_) {
            in_cell_ = false;
            if (wanted_) finish_cell();
        } else if (name == "v") {
            in_value_ = false;
        } else if (name == "is") {
            in_inline_ = false;
        } else if (in_inline_) {
            inline_.end(name);
        }
    }

    void text(std::string_view s) override {
        if (!wanted_) return;
        if (in_value_ && !value_too_long_) {
            // Text may arrive in several chunks. Once the total would pass kMaxListField, the
            // value is freed and later chunks are ignored, so the cell is reported as too long
            // rather than cut short.
            if (value_.size() + s.size() > kMaxListField) {
                value_too_long_ = true;
                value_.clear();
                value_.shrink_to_fit();
            } else {
                value_.append(s);
            }
        }
        if (in_inline_) inline_.text(s);
    }

  private:
    void finish_cell() {
        std::string cell;
        bool too_long = false;
        // An inline string wins over any v element the cell also holds.
        if (has_inline_) {
            too_long = inline_.too_long();
            cell = inline_.take();
        } else if (value_too_long_) {
            too_long = true;
        } else if (type_ == "s") {
            // The index must be the entire value and lie below the count; with 3 shared strings,
            // "3" halts. The message quotes at most the value's first 20 bytes.
            std::size_t index = 0;
            const auto [end, ec] =
                std::from_chars(value_.data(), value_.data() + value_.size(), index);
            if (ec != std::errc() || end != value_.data() + value_.size() ||
                index >= shared_.count()) {
                halt(FileError::kNotASpreadsheet, "单元格引用的共享字符串“" + value_.substr(0, 20) +
                                                      "”不存在（共 " +
                                                      std::to_string(shared_.count()) + " 个）");
                return;
            }
            too_long = shared_.too_long(index);
            cell = shared_.at(index);
        } else if (type_ == "b") {
            // Only "1" and "0" are translated; any other boolean text stays as written.
            cell = value_ == "1" ? "TRUE" : value_ == "0" ? "FALSE" : value_;
        } else if (type_ == "n") {
            cell = format_number(value_);
        } else {
            cell = value_;  // "str" (a formula's text), "e" (an error), "d" (a date)
        }
        // A too-long cell reaches the taker with empty text and adds nothing to taken_.
        if (too_long) {
            taker_.cell(column_, {}, CellState::kTooLong);
            return;
        }
        // taken_ counts UTF-8 bytes before conversion, summed over every sheet read. The limit is
        // the lower of the fixed cap and the archive's unpacked size plus the allowance, and the
        // message shows it in whole MiB, rounded down.
        taken_ += static_cast<std::int64_t>(cell.size());
        const std::int64_t most =
            std::min(kMaxWorkbookText, archive_.unpacked() + kWorkbookTextAllowance);
        if (taken_ > most) {
            halt(FileError::kTooLarge, "单元格文字超过 " + std::to_string(most >> 20) + " MiB");
            return;
        }
        // Empty cells cost nothing and are not handed to the taker.
        if (cell.empty()) return;
        text::Text gbk;
        // A positive return counts characters that had to be mended during conversion.
        const bool mended = to_gbk_.append(cell, gbk) > 0;
        taker_.cell(column_, std::move(gbk), mended ? CellState::kMended : CellState::kWhole);
    }

    const SharedStringsHandler& shared_;
    const XmlArchive& archive_;
    GbkConverter& to_gbk_;
    NumberTaker& taker_;
    bool in_data_ = false;
    bool in_row_ = false;
    bool in_cell_ = false;
    bool in_value_ = false;
    bool in_inline_ = false;
    bool wanted_ = false;
    bool has_inline_ = false;
    bool value_too_long_ = false;
    int row_ = 0;
    std::size_t column_ = 0;
    std::size_t next_column_ = 0;
    std::int64_t& taken_;
    std::string type_;
    std::string value_;
    StringItem inline_{kMaxListField};
};

ListRead failed(FileError error, std::string detail) {
    ListRead read;
    read.error = error;
    read.detail = std::move(detail);
    return read;
}

ListRead failed(const XmlArchive& archive) {
    return failed(archive.error(), archive.detail());
}

}  // namespace

ListRead read_xlsx_list(std::string_view bytes, const std::vector<std::string>& sheets) {
    XmlArchive archive(bytes);
    if (archive.failed()) return failed(archive);

    const WorkbookSheets book = list_sheets(archive);
    switch (book.finding) {
        case SheetFinding::kArchiveFault:
            return failed(archive);
        case SheetFinding::kNoSheet:
            return failed(FileError::kNotASpreadsheet, "工作簿里没有工作表");
        case SheetFinding::kNoSheetPart:
        case SheetFinding::kFound:
            break;
    }
    // The first sheet must be there, as it always had to; a later one whose
    // part is missing is left out like a chart sheet without cells.
    if (book.sheets.front().part.empty())
        return failed(FileError::kNotASpreadsheet, "压缩包里没有第一张工作表");

    // Without a shared-strings part the count stays zero, so any cell of type "s" halts its sheet
    // with an error.
    SharedStringsHandler shared(kMaxListField);
    if (!book.shared_strings.empty() && archive.has(book.shared_strings) &&
        !archive.parse(book.shared_strings, shared)) {
        return failed(archive);
    }

    std::vector<SheetList> lists;
    std::int64_t taken = 0;
    GbkConverter to_gbk(ListEncoding::kUtf8);
    // Default names use the workbook position, so gaps stay visible: an unnamed third sheet is
    // "Sheet3" even when the second was skipped.
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        const SheetEntry& sheet = book.sheets[i];
        if (i > 0 && (sheet.part.empty() || !archive.has(sheet.part))) continue;
        SheetList& list = lists.emplace_back();
        list.name = sheet.name.empty() ? "Sheet" + std::to_string(i + 1) : sheet.name;
        // Each sheet gets its own taker and handler; the converter and the text total carry across
        // sheets.
        NumberTaker taker(list.read, list.name);
        SheetHandler cells(shared, archive, to_gbk, taker, taken);
        if (!archive.parse(sheet.part, cells)) return failed(archive);
        taker.finish();
        // One failing sheet ends the whole read with that sheet's result, its entries cleared.
        if (!list.read.ok()) {
            list.read.entries.clear();
            return std::move(list.read);
        }
    }
    ListRead read = choose_sheets(std::move(lists), sheets);
    if (!read.ok()) read.entries.clear();
    return read;
}

}  // namespace stdcheck
