// The one CSV/TSV splitter: RFC 4180 quoting, so a quoted field may hold line
// breaks and delimiters. Works on code units (bytes, or UTF-16 units), since
// quotes, delimiters and line breaks are single ASCII units in every encoding
// a table is read in; the list reader takes its fields from it, the write-back
// the places its records end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace text {

// A table's bytes as units.
class ByteUnits {
  public:
    explicit ByteUnits(std::string_view s) : s_(s) {}
    std::size_t size() const { return s_.size(); }
    std::uint32_t operator[](std::size_t i) const { return static_cast<unsigned char>(s_[i]); }
    // The first `unit` (ASCII) at or after `from`; size() when none.
    std::size_t find(std::uint32_t unit, std::size_t from) const {
        const void* hit = std::memchr(s_.data() + from, static_cast<int>(unit), s_.size() - from);
        return hit == nullptr ? s_.size()
                              : static_cast<std::size_t>(static_cast<const char*>(hit) - s_.data());
    }

  private:
    std::string_view s_;
};

// A UTF-16 table's units; a dangling last byte is no unit.
class Utf16Units {
  public:
    Utf16Units(std::string_view s, bool big_endian) : s_(s), big_endian_(big_endian) {}
    std::size_t size() const { return s_.size() / 2; }
    std::uint32_t operator[](std::size_t i) const { return utf16_unit(s_, 2 * i, big_endian_); }
    std::size_t find(std::uint32_t unit, std::size_t from) const {
        while (from < size() && (*this)[from] != unit)
            ++from;
        return from;
    }

  private:
    std::string_view s_;
    bool big_endian_;
};

// A field as written, its quotes and any text after its closing quote included.
struct CsvField {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool quoted = false;
};

// Walks the fields and records of a table, counting physical lines for
// messages. `Units` is ByteUnits or Utf16Units and must outlive the scanner.
template <class Units>
class CsvScanner {
  public:
    CsvScanner(const Units& units, char delimiter)
        : units_(units), delimiter_(static_cast<unsigned char>(delimiter)) {}

    bool at_end() const { return pos_ >= units_.size(); }
    // The physical line the next unit is on, from 1.
    std::size_t line() const { return line_; }

    // The field at the current position. False when a quoted field never
    // closes.
    bool next_field(CsvField& field) {
        const std::size_t n = units_.size();
        field.begin = pos_;
        field.quoted = pos_ < n && units_[pos_] == kQuote;
        if (field.quoted) {
            std::size_t pos = pos_ + 1;
            for (;;) {
                const std::size_t quote = units_.find(kQuote, pos);
                if (quote >= n) return false;
                line_ += breaks(pos, quote);
                if (quote + 1 < n && units_[quote + 1] == kQuote) {
                    pos = quote + 2;
                    continue;
                }
                pos_ = quote + 1;
                break;
            }
        }
        // An unquoted field, or what follows a closing quote: up to a stop.
        while (pos_ < n && !is_stop(units_[pos_]))
            ++pos_;
        field.end = pos_;
        return true;
    }

    // After a field: true when another field of the same record follows (the
    // delimiter is passed); false at the record's end (its line break, if
    // any, is passed; record_end() is where it began).
    bool next_in_record() {
        const std::size_t n = units_.size();
        record_end_ = pos_;
        if (pos_ >= n) return false;
        if (units_[pos_] == delimiter_) {
            ++pos_;
            return true;
        }
        pos_ += units_[pos_] == kCr && pos_ + 1 < n && units_[pos_ + 1] == kLf ? 2 : 1;
        ++line_;
        return false;
    }

    // Just past the last field of the record next_in_record() ended.
    std::size_t record_end() const { return record_end_; }
    // The next unit to read.
    std::size_t position() const { return pos_; }

  private:
    static constexpr std::uint32_t kQuote = '"', kCr = '\r', kLf = '\n';

    bool is_stop(std::uint32_t c) const { return c == delimiter_ || c == kCr || c == kLf; }

    // Line breaks in [from, to), CR LF as one.
    std::size_t breaks(std::size_t from, std::size_t to) const {
        std::size_t count = 0;
        for (std::size_t i = from; i < to; ++i) {
            const std::uint32_t c = units_[i];
            if (c == kLf || (c == kCr && (i + 1 >= to || units_[i + 1] != kLf))) ++count;
        }
        return count;
    }

    const Units& units_;
    std::uint32_t delimiter_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t record_end_ = 0;
};

struct RecordSpan {
    std::size_t begin = 0;  // first unit of the record
    std::size_t end = 0;    // just past its last field: where new fields go
    std::size_t next = 0;   // just past its line break, if any
};

struct RecordSplit {
    std::vector<RecordSpan> records;
    // Nonzero when a quoted field never closes: the line it opened on.
    std::size_t unclosed_on_line = 0;
};

// Where the records of a table lie.
template <class Units>
RecordSplit split_records(const Units& units, char delimiter) {
    RecordSplit split;
    CsvScanner<Units> scanner(units, delimiter);
    while (!scanner.at_end()) {
        RecordSpan record;
        record.begin = scanner.position();
        do {
            const std::size_t opened_on = scanner.line();
            CsvField field;
            if (!scanner.next_field(field)) {
                split.unclosed_on_line = opened_on;
                return split;
            }
        } while (scanner.next_in_record());
        record.end = scanner.record_end();
        record.next = scanner.position();
        split.records.push_back(record);
    }
    return split;
}

}  // namespace text
