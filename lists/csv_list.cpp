// The CSV and TSV reader: RFC 4180 quoting, the numbers from one column.
#include <cstring>
#include <string>

#include "lists/csv_list.h"
#include "lists/list_encoding.h"
#include "lists/number_column.h"
#include "text/csv_records.h"

namespace stdcheck {
namespace {

constexpr char kQuote = '"';

// A field's text as a cell holds it: quoting undone, text after a closing
// quote kept as it stands, as spreadsheet programs do, rather than dropped. A
// field longer than kMaxListField gives "" with `too_long` set; undone quoting
// is kept only up to the cap, so a huge field costs no more than one at the cap.
class FieldText {
  public:
    explicit FieldText(std::string_view s) : s_(s) {}

    std::string_view of(const text::CsvField& field) {
        too_long_ = false;
        const std::string_view written = s_.substr(field.begin, field.end - field.begin);
        if (!field.quoted) {
            if (written.size() <= kMaxListField) return written;
            too_long_ = true;
            return {};
        }
        scratch_.clear();
        std::size_t pos = 1;
        for (;;) {
            const std::size_t quote = written.find(kQuote, pos);
            keep(written.substr(pos, quote - pos));
            if (quote + 1 < written.size() && written[quote + 1] == kQuote) {
                keep(written.substr(quote, 1));
                pos = quote + 2;
                continue;
            }
            keep(written.substr(quote + 1));
            break;
        }
        return scratch_;
    }

    bool too_long() const { return too_long_; }

  private:
    void keep(std::string_view piece) {
        if (too_long_) return;
        if (scratch_.size() + piece.size() > kMaxListField) {
            too_long_ = true;
            scratch_.clear();
            return;
        }
        scratch_.append(piece);
    }

    std::string_view s_;
    bool too_long_ = false;
    std::string scratch_;
};

}  // namespace

ListRead read_csv_list(std::string_view raw, char separator) {
    ListRead read;
    const DecodedList decoded(raw);
    const std::string_view s = decoded.bytes();
    if (const void* zero = std::memchr(s.data(), '\0', s.size())) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(zero) - s.data());
        std::size_t line = 1;
        for (std::size_t i = 0; i < at; ++i) {
            if (s[i] == '\n' || (s[i] == '\r' && s[i + 1] != '\n')) ++line;
        }
        read.error = FileError::kNotText;
        read.detail = "第 " + std::to_string(line) + " 行有零字节";
        return read;
    }

    GbkConverter to_gbk(decoded.encoding());
    NumberTaker taker(read);
    const text::ByteUnits units(s);
    text::CsvScanner scanner(units, separator);
    FieldText field_text(s);
    int record = 0;
    while (!scanner.at_end()) {
        ++record;
        std::size_t column = 0;
        do {
            const std::size_t opened_on = scanner.line();
            text::CsvField field;
            if (!scanner.next_field(field)) {
                read.entries.clear();
                read.error = FileError::kBadCsv;
                read.detail = "第 " + std::to_string(opened_on) + " 行开始的引号没有闭合";
                return read;
            }
            if (taker.wants(column)) {
                const std::string_view cell = field_text.of(field);
                if (field_text.too_long()) {
                    taker.cell(column, {}, CellState::kTooLong);
                } else if (!cell.empty()) {
                    text::Text gbk;
                    const bool mended = to_gbk.append(cell, gbk) > 0;
                    taker.cell(column, std::move(gbk),
                               mended ? CellState::kMended : CellState::kWhole);
                }
            }
            ++column;
        } while (scanner.next_in_record());
        if (!taker.end_row(record)) return read;
    }
    taker.finish();
    return read;
}

}  // namespace stdcheck
