// The JSON export: one object per row for programs that read the results.
#include <cstdio>
#include <string>
#include <string_view>

#include "export/export.h"
#include "export/export_columns.h"

namespace stdcheck {
namespace {

enum class Value { kIndex, kText, kHttpStatus };

struct Key {
    const char* name;
    Value value;
    int column;  // the export column a text comes from
};

constexpr Key kKeys[] = {
    {"index", Value::kIndex, kExportIndex},
    {"number", Value::kText, kExportNumber},
    {"status", Value::kText, kExportStatus},
    {"latest_number", Value::kText, kExportLatestNumber},
    {"latest_title", Value::kText, kExportLatestTitle},
    {"latest_publish_date", Value::kText, kExportPublishDate},
    {"latest_publisher", Value::kText, kExportPublisher},
    {"edition_status", Value::kText, kExportEditionStatus},
    {"http_status", Value::kHttpStatus, -1},
    {"url", Value::kText, kExportUrl},
};

void append_unicode_escape(std::string& out, unsigned code) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", code);
    out.append(escaped);
}

// The text already is valid UTF-8 (the conversion puts U+FFFD where GBK
// fails), so only quotes, backslashes and control characters need escaping.
// DEL and the C1 controls (C2 80..C2 9F) are escaped too, though JSON would
// take them raw: the same text, and none of it can drive a terminal the
// output is shown on.
void append_string(std::string& out, std::string_view utf8) {
    out.push_back('"');
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto byte = static_cast<unsigned char>(c);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0u;
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            append_unicode_escape(out, byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            append_unicode_escape(out, next);
            ++i;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

}  // namespace

void write_json(std::ostream& out, const std::vector<Row>& rows) {
    out << '[';
    std::string object;
    bool first = true;
    for (const Row& row : rows) {
        object.assign(first ? "\n{" : ",\n{");
        first = false;
        bool first_key = true;
        for (const Key& key : kKeys) {
            if (!first_key) object.append(", ");
            first_key = false;
            append_string(object, key.name);
            object.append(": ");
            switch (key.value) {
                case Value::kIndex:
                    object.append(
                        std::to_string(index_value(export_cell(row, key.column)).value_or(0)));
                    break;
                case Value::kHttpStatus:
                    object.append(std::to_string(row.details.http_status));
                    break;
                case Value::kText:
                    append_string(object, export_cell_utf8(row, key.column));
                    break;
            }
        }
        object.push_back('}');
        out << object;
    }
    out << (rows.empty() ? "]\n" : "\n]\n");
}

}  // namespace stdcheck
