// A CSV/TSV table handed back in its own encoding: result columns the header
// record already has (found by their titles) are written again where they
// stand, the others appended to each record before its own line break; every
// other field's bytes are kept.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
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
    // Text first goes through text::spreadsheet_text so it never reads as a formula, then into GBK
    // for GBK tables; UTF-16 tables keep UTF-8 here until append_encoded.
    std::string bytes = text::spreadsheet_text(text::valid_utf8(utf8));
    if (encoding == FileEncoding::kGbk) bytes = text::utf8_to_gbk(bytes);
    // Quoting happens only when the encoded bytes hold the delimiter, a quote or a line break;
    // inner quotes are doubled, so a"b becomes "a""b".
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
    // UTF-16 text is converted to units and each unit written as two bytes: high byte first for
    // big-endian, low byte first for little-endian.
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
    // zero_at ends as the index of the first zero unit, or units.size() when there is none; parse
    // uses it to refuse binary input.
    zero_at = units.size();
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] == 0) {
            zero_at = i;
            break;
        }
    }
    return text::split_records(units, delimiter);
}

// Where each field of one record lies, from the record's first unit.
template <class Units>
std::vector<text::CsvField> fields_of(const Units& record, char delimiter) {
    std::vector<text::CsvField> fields;
    // The scanner sees only this record's units, so each field's begin and end are relative to the
    // record's first unit; the do-while pushes at least one field, even for an empty record.
    text::CsvScanner<Units> scanner(record, delimiter);
    do {
        text::CsvField f;
        scanner.next_field(f);
        fields.push_back(f);
    } while (scanner.next_in_record());
    return fields;
}

// The text (UTF-8) of a field as written in `bytes`, its quotes undone.
std::string field_text(std::string_view bytes, bool quoted, FileEncoding encoding) {
    std::string utf8;
    if (encoding == FileEncoding::kUtf16Le || encoding == FileEncoding::kUtf16Be) {
        utf8 = text::utf16_to_utf8(bytes, encoding == FileEncoding::kUtf16Be);
    } else if (encoding == FileEncoding::kGbk) {
        utf8 = text::gbk_to_utf8(bytes);
    } else {
        utf8 = bytes;
    }
    // The opening quote and everything from the last quote on are dropped, and each doubled quote
    // collapses to one: "a""b" gives a"b.
    if (!quoted || utf8.size() < 2) return utf8;
    std::string unquoted;
    const std::size_t close = utf8.rfind(kQuote);
    for (std::size_t i = 1; i < close; ++i) {
        unquoted.push_back(utf8[i]);
        if (utf8[i] == kQuote) ++i;
    }
    return unquoted;
}

// Only spaces and tabs are trimmed, so a title still matches a header field padded with them.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

Result failed(std::string why) {
    return {false, std::move(why)};
}

// A table's records as the writer finds them; `error` set when they cannot be
// told apart.
struct ParsedTable {
    text::DetectedEncoding table;
    std::string_view body;  // after the byte-order mark
    // 2 for UTF-16, so the unit offsets from split_records become byte offsets when multiplied by
    // it.
    std::size_t unit_size = 1;
    text::RecordSplit records;
    std::string error;
};

ParsedTable parse(std::string_view csv_bytes, char delimiter) {
    ParsedTable parsed;
    // Each of these would clash with the quoting and record rules of split_records, so they are
    // refused before any scan.
    if (delimiter == kQuote || delimiter == '\r' || delimiter == '\n' || delimiter == '\0') {
        parsed.error = "分隔符不能是引号、换行或零字节";
        return parsed;
    }
    const text::DetectedEncoding table = parsed.table = text::detect_encoding(csv_bytes);
    // table.mark is the byte-order mark's length in bytes; all record offsets count from just
    // after it.
    const std::string_view body = parsed.body = csv_bytes.substr(table.mark);
    const bool wide =
        table.encoding == FileEncoding::kUtf16Le || table.encoding == FileEncoding::kUtf16Be;
    parsed.unit_size = wide ? 2 : 1;

    std::size_t zero_at = 0;
    parsed.records = wide ? split(text::Utf16Units(body, table.encoding == FileEncoding::kUtf16Be),
                                  delimiter, zero_at)
                          : split(text::ByteUnits(body), delimiter, zero_at);
    // zero_at counts units, so it is compared against the body's length in units; an odd last byte
    // of a UTF-16 body is no unit and is not looked at.
    if (zero_at < body.size() / parsed.unit_size) {
        parsed.error = "不是文本表格：含零字节";
    } else if (parsed.records.unclosed_on_line != 0) {
        parsed.error =
            "第 " + std::to_string(parsed.records.unclosed_on_line) + " 行开始的引号没有闭合";
    } else if (parsed.records.records.empty()) {
        parsed.error = "表格里没有记录";
    }
    return parsed;
}

}  // namespace

Result check_csv(std::string_view csv_bytes, char delimiter) {
    ParsedTable parsed = parse(csv_bytes, delimiter);
    // The same parse annotate_csv starts with, so a refusal here carries the writer's own reason.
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

    // A layout error stops everything before any output is built; layout.note becomes the message
    // on success.
    const Layout layout = lay_out(annotation, static_cast<int>(records.records.size()), "条记录");
    if (!layout.error.empty()) return failed(layout.error);

    const bool wide = unit_size == 2;
    // Rescans only one record's units, in the table's own unit type, to find where its fields lie.
    const auto record_fields = [&](const text::RecordSpan& r) {
        const std::string_view units =
            body.substr(r.begin * unit_size, (r.end - r.begin) * unit_size);
        return wide ? fields_of(text::Utf16Units(units, table.encoding == FileEncoding::kUtf16Be),
                                delimiter)
                    : fields_of(text::ByteUnits(units), delimiter);
    };

    // Each title's field in the header record, -1 when it is not there yet.
    std::vector<int> in_place(annotation.titles.size(), -1);
    // With titles_row 0 no header is searched, and every title becomes an appended column.
    if (layout.titles_row != 0) {
        const text::RecordSpan& r =
            records.records[static_cast<std::size_t>(layout.titles_row) - 1];
        const std::vector<text::CsvField> header = record_fields(r);
        // As in a workbook, only fields from the first title's on are ours.
        for (std::size_t t = 0; t < annotation.titles.size(); ++t) {
            // Later titles are searched only from the first title's field on, and not at all when
            // the first is missing: with header Name,Result,Note and titles Result,Note they land
            // in fields 1 and 2.
            if (t > 0 && in_place[0] < 0) break;
            for (std::size_t f = t > 0 ? static_cast<std::size_t>(in_place[0]) : 0;
                 f < header.size(); ++f) {
                const std::string_view bytes =
                    body.substr((r.begin + header[f].begin) * unit_size,
                                (header[f].end - header[f].begin) * unit_size);
                const int field_index = static_cast<int>(f);
                if (trimmed(field_text(bytes, header[f].quoted, table.encoding)) ==
                        trimmed(annotation.titles[t]) &&
                    std::find(in_place.begin(), in_place.end(), field_index) == in_place.end()) {
                    in_place[t] = field_index;
                    break;
                }
            }
        }
    }
    std::size_t appended = 0;
    for (const int f : in_place)
        appended += f < 0;

    // Records without results still get one empty field per appended column, so each record ends
    // with the same count: with two appended, ",," is added.
    std::string empty_fields(appended, delimiter);
    std::string empty_encoded;
    append_encoded(empty_fields, table.encoding, empty_encoded);
    std::string delimiter_encoded;
    append_encoded(std::string(1, delimiter), table.encoding, delimiter_encoded);

    std::string out;
    out.reserve(csv_bytes.size() + csv_bytes.size() / 4);
    // The byte-order mark is copied first, exactly as it was.
    out.append(csv_bytes.substr(0, table.mark));
    std::string added;
    for (std::size_t i = 0; i < records.records.size(); ++i) {
        const text::RecordSpan& r = records.records[i];
        const int number = static_cast<int>(i) + 1;
        const std::string_view record =
            body.substr(r.begin * unit_size, (r.end - r.begin) * unit_size);
        const std::vector<std::string>* cells = nullptr;
        // Record numbers are 1-based, as in Annotation::rows: the header record gets the titles, a
        // numbered record its results, any other record only empty fields.
        if (number == layout.titles_row) {
            cells = &annotation.titles;
        } else if (const auto it = annotation.rows.find(number); it != annotation.rows.end()) {
            cells = &it->second;
        }
        if (cells == nullptr) {
            out.append(record);
            out.append(empty_encoded);
        } else {
            // When no title has a field in place, the record is copied unchanged and every result
            // goes at the end; the header record is copied as is, since its in-place fields
            // already hold the titles.
            if (number == layout.titles_row || appended == cells->size()) {
                out.append(record);  // the titles in place stand as they are
            } else {
                // The record again, field by field, ours replaced.
                std::vector<text::CsvField> fields = record_fields(r);
                // Maps a field's index to the index of the title that owns it, so each field is
                // looked up as the record is rewritten.
                std::map<int, std::size_t> ours;
                for (std::size_t t = 0; t < in_place.size(); ++t) {
                    if (in_place[t] >= 0) ours[in_place[t]] = t;
                }
                // A record shorter than the header is padded up to the last in-place column:
                // fields a,b with a title in field 3 become a,b,,result.
                const int count =
                    std::max(static_cast<int>(fields.size()), ours.rbegin()->first + 1);
                for (int f = 0; f < count; ++f) {
                    if (f > 0) out.append(delimiter_encoded);
                    if (const auto it = ours.find(f); it != ours.end()) {
                        append_encoded(field((*cells)[it->second], delimiter, table.encoding),
                                       table.encoding, out);
                    } else if (f < static_cast<int>(fields.size())) {
                        const text::CsvField& field_at = fields[static_cast<std::size_t>(f)];
                        // Fields not ours keep their bytes exactly, quotes and encoding included.
                        out.append(record.substr(field_at.begin * unit_size,
                                                 (field_at.end - field_at.begin) * unit_size));
                    }
                }
            }
            // Titles without a field are appended in title order, each after a delimiter, and the
            // whole run is encoded once below.
            added.clear();
            for (std::size_t t = 0; t < cells->size(); ++t) {
                if (in_place[t] >= 0) continue;
                added.push_back(delimiter);
                added.append(field((*cells)[t], delimiter, table.encoding));
            }
            append_encoded(added, table.encoding, out);
        }
        // The record's own line break (end to next) comes after the added fields; a last record
        // with no line break gets none.
        out.append(body.substr(r.end * unit_size, (r.next - r.end) * unit_size));
    }
    // A UTF-16 table's odd last byte, kept as it was.
    out.append(body.substr(records.records.back().next * unit_size));

    // Nothing reaches out_path until the whole output is built; the writer's error text is
    // returned as the failure.
    if (std::string error = stdcheck::write_file_whole(out_path, out); !error.empty())
        return failed(std::move(error));
    return {true, layout.note};
}

}  // namespace annotate
