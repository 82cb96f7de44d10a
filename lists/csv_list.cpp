// The CSV and TSV reader: RFC 4180 quoting, the numbers from one column.
#include <cstring>
#include <string>

#include "lists/csv_list.h"
#include "lists/list_encoding.h"
#include "lists/number_column.h"

namespace stdcheck {
namespace {

constexpr char kQuote = '"';

// Walks the records of a table, counting physical lines for messages.
class CsvScanner {
  public:
    CsvScanner(std::string_view s, char separator) : s_(s), separator_(separator) {}

    bool at_end() const { return pos_ >= s_.size(); }
    std::size_t line() const { return line_; }
    // The last field read was longer than kMaxListField: it is left empty.
    bool too_long() const { return too_long_; }

    // Reads the field at the current position into `field` (a view into the
    // input, or into `scratch_` when quoting had to be undone). False when a
    // quoted field is never closed.
    bool next_field(std::string_view& field) {
        too_long_ = false;
        if (pos_ < s_.size() && s_[pos_] == kQuote) return quoted_field(field);
        const std::size_t end = field_end(pos_);
        field = s_.substr(pos_, end - pos_);
        if (field.size() > kMaxListField) {
            too_long_ = true;
            field = {};
        }
        pos_ = end;
        return true;
    }

    // After a field: true when another field of the same record follows (the
    // separator is consumed); false at the record's end (its line break, if
    // any, is consumed).
    bool next_in_record() {
        if (pos_ >= s_.size()) return false;
        if (s_[pos_] == separator_) {
            ++pos_;
            return true;
        }
        pos_ += s_[pos_] == '\r' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n' ? 2 : 1;
        ++line_;
        return false;
    }

  private:
    bool is_stop(char c) const { return c == separator_ || c == '\n' || c == '\r'; }

    std::size_t field_end(std::size_t from) const {
        while (from < s_.size() && !is_stop(s_[from]))
            ++from;
        return from;
    }

    // Line breaks in s_[from, to), CR LF as one.
    std::size_t count_breaks(std::size_t from, std::size_t to) const {
        std::size_t n = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (s_[i] == '\n' || (s_[i] == '\r' && (i + 1 >= to || s_[i + 1] != '\n'))) ++n;
        }
        return n;
    }

    // Undone quoting is kept only up to the cap, so a huge field costs no
    // more than a field at the cap.
    void keep(std::string_view piece) {
        if (too_long_) return;
        if (scratch_.size() + piece.size() > kMaxListField) {
            too_long_ = true;
            scratch_.clear();
            return;
        }
        scratch_.append(piece);
    }

    bool quoted_field(std::string_view& field) {
        scratch_.clear();
        std::size_t pos = pos_ + 1;
        for (;;) {
            const void* hit = std::memchr(s_.data() + pos, kQuote, s_.size() - pos);
            if (hit == nullptr) return false;
            const std::size_t quote =
                static_cast<std::size_t>(static_cast<const char*>(hit) - s_.data());
            keep(s_.substr(pos, quote - pos));
            line_ += count_breaks(pos, quote);
            if (quote + 1 < s_.size() && s_[quote + 1] == kQuote) {
                keep(s_.substr(quote, 1));
                pos = quote + 2;
                continue;
            }
            pos = quote + 1;
            break;
        }
        // Text between the closing quote and the separator is kept as it
        // stands, as spreadsheet programs do, rather than dropped.
        const std::size_t end = field_end(pos);
        keep(s_.substr(pos, end - pos));
        pos_ = end;
        field = scratch_;
        return true;
    }

    std::string_view s_;
    char separator_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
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
        read.detail = "a zero byte on line " + std::to_string(line);
        return read;
    }

    GbkConverter to_gbk(decoded.encoding());
    NumberTaker taker(read);
    CsvScanner scanner(s, separator);
    int record = 0;
    while (!scanner.at_end()) {
        ++record;
        std::size_t column = 0;
        do {
            const std::size_t opened_on = scanner.line();
            std::string_view field;
            if (!scanner.next_field(field)) {
                read.entries.clear();
                read.error = FileError::kBadCsv;
                read.detail = "the quoted field opened on line " + std::to_string(opened_on) +
                              " never closes";
                return read;
            }
            if (taker.wants(column) && scanner.too_long()) {
                taker.cell(column, {}, CellState::kTooLong);
            } else if (taker.wants(column) && !field.empty()) {
                text::Text gbk;
                const bool mended = to_gbk.append(field, gbk) > 0;
                taker.cell(column, std::move(gbk), mended ? CellState::kMended : CellState::kWhole);
            }
            ++column;
        } while (scanner.next_in_record());
        if (!taker.end_row(record)) return read;
    }
    taker.finish();
    return read;
}

}  // namespace stdcheck
