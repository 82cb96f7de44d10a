#include "annotate/sheet_splice.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "annotate/cell_xml.h"
#include "annotate/sheet_scan.h"

namespace annotate {
namespace {

// Replaces text[at, at + size) with `with`; applied in order of `at`.
struct Edit {
    std::size_t at = 0;
    std::size_t size = 0;
    std::string with;
};

struct Attribute {
    std::size_t begin = 0;   // the name's first character
    std::size_t end = 0;     // past the closing quote
    std::string_view value;  // between the quotes
};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The attribute `name` of a start tag's text, found as an XML reader finds it.
std::optional<Attribute> find_attribute(std::string_view tag, std::string_view name) {
    std::size_t i = 1;
    while (i < tag.size() && !is_space(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i;
    for (;;) {
        while (i < tag.size() && is_space(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] == '>' || tag[i] == '/') return std::nullopt;
        const std::size_t begin = i;
        while (i < tag.size() && tag[i] != '=' && !is_space(tag[i]))
            ++i;
        const std::string_view found = tag.substr(begin, i - begin);
        while (i < tag.size() && (is_space(tag[i]) || tag[i] == '='))
            ++i;
        if (i >= tag.size()) return std::nullopt;
        const char quote = tag[i];
        const std::size_t close = tag.find(quote, i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        if (found == name) return Attribute{begin, close + 1, tag.substr(i + 1, close - i - 1)};
        i = close + 1;
    }
}

// A start tag with its attribute `name` set to `value`, or dropped when
// `value` is empty; the rest of the tag as it was.
std::string with_attribute(std::string_view tag, std::string_view name, const std::string& value) {
    const std::optional<Attribute> a = find_attribute(tag, name);
    if (!a) return std::string(tag);
    std::string out(tag.substr(0, a->begin));
    if (value.empty()) {
        while (!out.empty() && is_space(out.back()))
            out.pop_back();
    } else {
        out += std::string(name) + "=\"" + value + "\"";
    }
    out += tag.substr(a->end);
    return out;
}

// A row's spans widened to reach `last_column`; "" (dropped) when they do not
// read as "first:last", since they are only a hint to readers.
std::string widened_spans(std::string_view spans, int last_column) {
    const std::size_t colon = spans.find(':');
    int first = 0;
    if (colon == std::string_view::npos || spans.find(' ') != std::string_view::npos) return {};
    const auto [end, ec] = std::from_chars(spans.data(), spans.data() + colon, first);
    if (ec != std::errc() || end != spans.data() + colon || first < 1) return {};
    return std::to_string(first) + ":" + std::to_string(last_column);
}

std::string reference(int row, int column) {
    return column_letters(column) + std::to_string(row);
}

// "" when `width` columns fit right of the sheet's last used column.
std::string room_for(const SheetScan& scan, std::size_t width) {
    if (static_cast<std::size_t>(scan.max_column) + width <= static_cast<std::size_t>(kMaxColumns))
        return {};
    return "the first sheet has no room right of column " + column_letters(scan.max_column) +
           " for " + std::to_string(width) + " more columns";
}

}  // namespace

std::string check_sheet(std::string_view xml, std::size_t columns) {
    const SheetScan scan = scan_sheet(xml);
    return scan.error.empty() ? room_for(scan, columns) : scan.error;
}

SplicedSheet splice_sheet(std::string_view xml, const SheetCells& cells) {
    SplicedSheet result;
    const SheetScan scan = scan_sheet(xml);
    if (!scan.error.empty()) {
        result.error = scan.error;
        return result;
    }
    std::size_t width = 0;
    for (const auto& [row, texts] : cells)
        width = std::max(width, texts->size());
    result.error = room_for(scan, width);
    if (!result.error.empty()) return result;
    result.first_column = scan.max_column + 1;
    const int last_column = scan.max_column + static_cast<int>(width);

    int min_row = scan.min_row, max_row = scan.max_row;
    int min_column = scan.min_column, max_column = scan.max_column;
    const auto row_cells = [&](int row, const std::vector<std::string>& texts) {
        std::string out;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].empty()) continue;
            out +=
                inline_cell(scan.prefix, row, result.first_column + static_cast<int>(i), texts[i]);
            if (min_row == 0 || row < min_row) min_row = row;
            max_row = std::max(max_row, row);
            const int column = result.first_column + static_cast<int>(i);
            if (min_column == 0 || column < min_column) min_column = column;
            max_column = std::max(max_column, column);
        }
        return out;
    };
    const std::string& p = scan.prefix;

    std::vector<Edit> edits;
    // The rows given cells walk along the sheet's row elements, both rising.
    auto element = scan.rows.begin();
    std::string new_rows;  // rows without an element, gathered for one place
    std::size_t new_rows_at = 0;
    const auto flush_new_rows = [&]() {
        if (!new_rows.empty()) edits.push_back({new_rows_at, 0, std::move(new_rows)});
        new_rows.clear();
    };
    for (const auto& [row, texts] : cells) {
        while (element != scan.rows.end() && element->number < row)
            ++element;
        const std::string added = row_cells(row, *texts);
        if (added.empty()) continue;
        if (element != scan.rows.end() && element->number == row) {
            flush_new_rows();  // rows gathered so far go before this one
            const std::string_view tag = xml.substr(element->tag_begin, element->tag_size);
            std::string new_tag(tag);
            if (const std::optional<Attribute> spans = find_attribute(tag, "spans"))
                new_tag = with_attribute(tag, "spans", widened_spans(spans->value, last_column));
            if (element->self_closing) {
                // "<row .../>" opens instead, and closes after the new cells.
                new_tag.erase(new_tag.size() - 2);
                while (!new_tag.empty() && is_space(new_tag.back()))
                    new_tag.pop_back();
                edits.push_back({element->tag_begin, element->tag_size,
                                 new_tag + ">" + added + "</" + p + "row>"});
            } else {
                if (new_tag != tag)
                    edits.push_back({element->tag_begin, element->tag_size, new_tag});
                edits.push_back({element->insert_at, 0, added});
            }
            continue;
        }
        const std::size_t at = element != scan.rows.end() ? element->tag_begin
                               : scan.data_self_closing   ? scan.data_tag_begin
                                                          : scan.data_end;
        if (at != new_rows_at) flush_new_rows();
        new_rows_at = at;
        new_rows += "<" + p + "row r=\"" + std::to_string(row) + "\">" + added + "</" + p + "row>";
    }
    flush_new_rows();

    if (scan.data_self_closing) {
        // "<sheetData/>" opens around the rows it now holds.
        for (Edit& e : edits) {
            if (e.at == scan.data_tag_begin) e.size = scan.data_tag_size;
        }
        std::string tag(xml.substr(scan.data_tag_begin, scan.data_tag_size));
        tag.erase(tag.size() - 2);
        while (!tag.empty() && is_space(tag.back()))
            tag.pop_back();
        for (Edit& e : edits) {
            if (e.at == scan.data_tag_begin) e.with = tag + ">" + e.with + "</" + p + "sheetData>";
        }
    }

    if (scan.has_dimension && min_row != 0) {
        const std::string_view tag = xml.substr(scan.dimension_begin, scan.dimension_size);
        const std::string first = reference(min_row, min_column);
        const std::string last = reference(max_row, max_column);
        edits.push_back({scan.dimension_begin, scan.dimension_size,
                         with_attribute(tag, "ref", first == last ? first : first + ":" + last)});
    }

    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.at < b.at; });
    std::size_t growth = 0;
    for (const Edit& e : edits)
        growth += e.with.size();
    result.xml.reserve(xml.size() + growth);
    std::size_t copied = 0;
    for (const Edit& e : edits) {
        result.xml.append(xml.substr(copied, e.at - copied));
        result.xml.append(e.with);
        copied = e.at + e.size;
    }
    result.xml.append(xml.substr(copied));
    return result;
}

}  // namespace annotate
