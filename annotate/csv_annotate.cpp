// A CSV/TSV table handed back: every byte of every record kept, the results
// appended to each record in the table's own encoding and before its own line
// break.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "annotate/annotate.h"
#include "annotate/layout.h"
#include "files/atomic_file.h"
#include "text/codepage.h"
#include "text/csv_records.h"
#include "text/encoding.h"
#include "text/escape.h"
#include "text/utf8.h"

namespace annotate {
namespace {

constexpr char kQuote = '"';

using text::FileEncoding;

// One field in the table's encoding (UTF-16 tables get UTF-8 here, turned
// into units afterwards), never a formula when the table is opened in a
// spreadsheet, quoted when its bytes hold what a reader splits on.
std::string field(std::string_view utf8, char delimiter, FileEncoding encoding) {
    std::string bytes = text::spreadsheet_text(text::valid_utf8(utf8));
    if (encoding == FileEncoding::kGbk) bytes = text::utf8_to_gbk(bytes);
    if (bytes.find_first_of(std::string{delimiter, kQuote, '\r', '\n'}) == std::string::npos)
        return bytes;
    std::string quoted(1, kQuote);
    for (const char c : bytes) {
        if (c == kQuote) quoted.push_back(kQuote);
        quoted.push_back(c);
    }
    quoted.push_back(kQuote);
    return quoted;
}

void append_encoded(std::string_view bytes, FileEncoding encoding, std::string& out) {
    if (encoding == FileEncoding::kUtf8 || encoding == FileEncoding::kGbk) {
        out.append(bytes);
        return;
    }
    for (const std::uint16_t u : text::utf8_to_utf16(bytes)) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out.push_back(encoding == FileEncoding::kUtf16Be ? hi : lo);
        out.push_back(encoding == FileEncoding::kUtf16Be ? lo : hi);
    }
}

template <class Units>
text::RecordSplit split(const Units& units, char delimiter, std::size_t& zero_at) {
    zero_at = units.size();
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] == 0) {
            zero_at = i;
            break;
        }
    }
    return text::split_records(units, delimiter);
}

Result failed(std::string why) {
    return {false, std::move(why)};
}

// A table's records as the writer finds them; `error` set when they cannot be
// told apart.
struct ParsedTable {
    text::DetectedEncoding table;
    std::string_view body;  // after the byte-order mark
    std::size_t unit_size = 1;
    text::RecordSplit records;
    std::string error;
};

ParsedTable parse(std::string_view csv_bytes, char delimiter) {
    ParsedTable parsed;
    if (delimiter == kQuote || delimiter == '\r' || delimiter == '\n' || delimiter == '\0') {
        parsed.error = "the delimiter cannot be a quote, a line break or a zero byte";
        return parsed;
    }
    const text::DetectedEncoding table = parsed.table = text::detect_encoding(csv_bytes);
    const std::string_view body = parsed.body = csv_bytes.substr(table.mark);
    const bool wide =
        table.encoding == FileEncoding::kUtf16Le || table.encoding == FileEncoding::kUtf16Be;
    parsed.unit_size = wide ? 2 : 1;

    std::size_t zero_at = 0;
    parsed.records = wide ? split(text::Utf16Units(body, table.encoding == FileEncoding::kUtf16Be),
                                  delimiter, zero_at)
                          : split(text::ByteUnits(body), delimiter, zero_at);
    if (zero_at < body.size() / parsed.unit_size) {
        parsed.error = "not a text table: it holds a zero byte";
    } else if (parsed.records.unclosed_on_line != 0) {
        parsed.error = "the quoted field opened on line " +
                       std::to_string(parsed.records.unclosed_on_line) + " never closes";
    } else if (parsed.records.records.empty()) {
        parsed.error = "the table holds no records";
    }
    return parsed;
}

}  // namespace

Result check_csv(std::string_view csv_bytes, char delimiter) {
    ParsedTable parsed = parse(csv_bytes, delimiter);
    return {parsed.error.empty(), std::move(parsed.error)};
}

Result annotate_csv(std::string_view csv_bytes, char delimiter, const Annotation& annotation,
                    const std::string& out_path) {
    ParsedTable parsed = parse(csv_bytes, delimiter);
    if (!parsed.error.empty()) return failed(std::move(parsed.error));
    const text::DetectedEncoding& table = parsed.table;
    const std::string_view body = parsed.body;
    const std::size_t unit_size = parsed.unit_size;
    const text::RecordSplit& records = parsed.records;

    const Layout layout = lay_out(annotation, static_cast<int>(records.records.size()), "record");
    if (!layout.error.empty()) return failed(layout.error);

    std::string empty_fields;
    for (std::size_t i = 0; i < annotation.titles.size(); ++i)
        empty_fields.push_back(delimiter);
    std::string empty_encoded;
    append_encoded(empty_fields, table.encoding, empty_encoded);

    std::string out;
    out.reserve(csv_bytes.size() + csv_bytes.size() / 4);
    out.append(csv_bytes.substr(0, table.mark));
    std::string added;
    for (std::size_t i = 0; i < records.records.size(); ++i) {
        const text::RecordSpan& r = records.records[i];
        const int number = static_cast<int>(i) + 1;
        out.append(body.substr(r.begin * unit_size, (r.end - r.begin) * unit_size));
        const std::vector<std::string>* cells = nullptr;
        if (number == layout.titles_row) {
            cells = &annotation.titles;
        } else if (const auto it = annotation.rows.find(number); it != annotation.rows.end()) {
            cells = &it->second;
        }
        if (cells == nullptr) {
            out.append(empty_encoded);
        } else {
            added.clear();
            for (const std::string& cell : *cells) {
                added.push_back(delimiter);
                added.append(field(cell, delimiter, table.encoding));
            }
            append_encoded(added, table.encoding, out);
        }
        out.append(body.substr(r.end * unit_size, (r.next - r.end) * unit_size));
    }
    // A UTF-16 table's odd last byte, kept as it was.
    out.append(body.substr(records.records.back().next * unit_size));

    if (std::string error = stdcheck::write_file_whole(out_path, out); !error.empty())
        return failed(std::move(error));
    return {true, layout.note};
}

}  // namespace annotate
