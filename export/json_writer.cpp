#include "export/json_writer.h"

#include <string>

#include "export/export_columns.h"
#include "text/escape.h"

namespace stdcheck {

namespace {

// Not a column of the sheet: the status of the answer a row was judged by.
constexpr char kHttpStatusKey[] = "http_status";

void append_key(std::string& object, const char* key, bool first) {
    if (!first) object.append(", ");
    text::append_json_string(object, key);
    object.append(": ");
}

}  // namespace

void write_json(std::ostream& out, const std::vector<Row>& rows) {
    out << '[';
    std::string object;
    bool first = true;
    for (const Row& row : rows) {
        object.assign(first ? "\n{" : ",\n{");
        first = false;
        for (int c = 0; c < kExportColumnCount; ++c) {
            append_key(object, export_column_key(c), c == 0);
            if (c == kExportIndex) {
                object.append(std::to_string(index_value(export_cell(row, c)).value_or(0)));
            } else if (c == kExportFromStore) {
                // A flag for scripts; the sheet's column spells it out.
                object.append(row.details.from_store ? "true" : "false");
            } else if (c == kExportReplacedBy) {
                // The chain as its numbers, for scripts; the sheet writes it as one text.
                object.push_back('[');
                for (std::size_t i = 0; i < row.details.replaced_by.size(); ++i) {
                    if (i > 0) object.append(", ");
                    text::append_json_string(object, export_utf8(row.details.replaced_by[i]));
                }
                object.push_back(']');
            } else {
                text::append_json_string(object, export_cell_utf8(row, c));
            }
        }
        append_key(object, kHttpStatusKey, false);
        object.append(std::to_string(row.details.http_status));
        object.push_back('}');
        out << object;
    }
    out << (rows.empty() ? "]\n" : "\n]\n");
}

}  // namespace stdcheck
