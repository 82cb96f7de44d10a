// Where the records of a CSV/TSV table lie, counted as the list reader counts
// them: RFC 4180 quoting, so a quoted field may hold line breaks and
// delimiters. Works on code units (bytes, or UTF-16 units), since quotes,
// delimiters and line breaks are single ASCII units in every encoding taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace annotate {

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

// `units` offers size() and operator[] giving a code unit as a 32-bit number.
template <class Units>
RecordSplit split_records(const Units& units, char delimiter) {
    constexpr std::uint32_t kQuote = '"', kCr = '\r', kLf = '\n';
    const auto separator = static_cast<std::uint32_t>(static_cast<unsigned char>(delimiter));
    const std::size_t n = units.size();
    const auto is_stop = [&](std::uint32_t c) { return c == separator || c == kCr || c == kLf; };

    RecordSplit split;
    std::size_t pos = 0;
    std::size_t line = 1;
    while (pos < n) {
        RecordSpan record;
        record.begin = pos;
        for (;;) {
            if (pos < n && units[pos] == kQuote) {
                const std::size_t opened_on = line;
                ++pos;
                for (;;) {
                    while (pos < n && units[pos] != kQuote) {
                        const std::uint32_t c = units[pos];
                        if (c == kLf || (c == kCr && (pos + 1 >= n || units[pos + 1] != kLf)))
                            ++line;
                        ++pos;
                    }
                    if (pos >= n) {
                        split.unclosed_on_line = opened_on;
                        return split;
                    }
                    if (pos + 1 < n && units[pos + 1] == kQuote) {
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
            }
            // An unquoted field, or what follows a closing quote: up to a stop.
            while (pos < n && !is_stop(units[pos]))
                ++pos;
            if (pos < n && units[pos] == separator) {
                ++pos;
                continue;
            }
            record.end = pos;
            if (pos < n) {
                pos += units[pos] == kCr && pos + 1 < n && units[pos + 1] == kLf ? 2 : 1;
                ++line;
            }
            record.next = pos;
            break;
        }
        split.records.push_back(record);
    }
    return split;
}

}  // namespace annotate
