#include "annotate/sheet_splice.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "annotate/cell_xml.h"
#include "annotate/sheet_scan.h"
#include "annotate/text_edits.h"

namespace annotate {
namespace {

// A row's spans widened to reach `last_column`; "" (dropped) when they do not
// read as "first:last", since they are only a hint to readers.
std::string widened_spans(std::string_view spans, int last_column) {
    const std::size_t colon = spans.find(':');
    int first = 0, last = 0;
    if (colon == std::string_view::npos || spans.find(' ') != std::string_view::npos) return {};
    const auto [end, ec] = std::from_chars(spans.data(), spans.data() + colon, first);
    if (ec != std::errc() || end != spans.data() + colon || first < 1) return {};
    const auto [end2, ec2] =
        std::from_chars(spans.data() + colon + 1, spans.data() + spans.size(), last);
    if (ec2 != std::errc() || end2 != spans.data() + spans.size() || last < first) return {};
    return std::to_string(first) + ":" + std::to_string(std::max(last, last_column));
}

std::string reference(int row, int column) {
    return column_letters(column) + std::to_string(row);
}

std::string width_text(double width) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", width);
    return text;
}

// The <col> element `c` covering columns `from` to `to` only, and, when
// `width` is given, that wide and shown (a register may hide the empty
// columns right of its own).
std::string col_piece(std::string_view xml, const ColElement& c, int from, int to,
                      const double* width) {
    std::string tag(xml.substr(c.begin, c.tag_size));
    tag = with_attribute(tag, "min", std::to_string(from));
    tag = with_attribute(tag, "max", std::to_string(to));
    if (width != nullptr) {
        tag = with_attribute(tag, "width", width_text(*width), true);
        tag = with_attribute(tag, "customWidth", "1", true);
        tag = with_attribute(tag, "hidden", "");
    }
    return tag + std::string(xml.substr(c.begin + c.tag_size, c.end - c.begin - c.tag_size));
}

// A <col> for each column in `widths` that the sheet's <cols> leave out, in
// order among them; a <cols> of its own, just before the sheet's data, when
// the sheet has none. A <col> that covers some of them (the register's
// format for every column right of its own) is split around them.
void widen(std::string_view xml, const SheetScan& scan, const ColumnWidths& widths,
           std::vector<TextEdit>& edits) {
    const std::string& p = scan.prefix;
    std::vector<std::pair<std::size_t, std::string>> added;  // where, what
    for (const auto& [column, width] : widths) {
        bool covered = false;
        std::size_t at = scan.cols_close;
        for (const ColElement& c : scan.cols) {
            covered = covered || (c.min <= column && column <= c.max);
            if (c.min > column) {
                at = std::min(at, c.begin);
            }
        }
        if (covered) continue;
        added.emplace_back(at, "<" + p + "col min=\"" + std::to_string(column) + "\" max=\"" +
                                   std::to_string(column) + "\" width=\"" + width_text(width) +
                                   "\" customWidth=\"1\"/>");
    }
    for (const ColElement& c : scan.cols) {
        std::string pieces;
        int from = c.min;
        for (auto w = widths.lower_bound(c.min); w != widths.end() && w->first <= c.max; ++w) {
            if (w->first > from) pieces += col_piece(xml, c, from, w->first - 1, nullptr);
            pieces += col_piece(xml, c, w->first, w->first, &w->second);
            from = w->first + 1;
        }
        if (pieces.empty()) continue;
        if (from <= c.max) pieces += col_piece(xml, c, from, c.max, nullptr);
        edits.push_back({c.begin, c.end - c.begin, std::move(pieces)});
    }
    if (added.empty()) return;
    if (!scan.has_cols || scan.cols_self_closing) {
        std::string cols = "<" + p + "cols>";
        for (const auto& [at, col] : added)
            cols += col;
        cols += "</" + p + "cols>";
        if (scan.has_cols) {
            edits.push_back({scan.cols_tag_begin, scan.cols_tag_size, cols});
        } else {
            edits.push_back({scan.data_tag_begin, 0, cols});
        }
        return;
    }
    for (auto& [at, col] : added)
        edits.push_back({at, 0, std::move(col)});
}

}  // namespace

std::string room_for(const SheetScan& scan, std::size_t width) {
    if (static_cast<std::size_t>(scan.max_column) + width <= static_cast<std::size_t>(kMaxColumns))
        return {};
    return "第一张工作表 " + column_letters(scan.max_column) + " 列右边放不下另外 " +
           std::to_string(width) + " 列";
}

std::string check_sheet(std::string_view xml, std::size_t columns) {
    const SheetScan scan = scan_sheet(xml);
    return scan.error.empty() ? room_for(scan, columns) : scan.error;
}

SplicedSheet splice_sheet(std::string_view xml, const SheetScan& scan, SheetEdits cells,
                          const ColumnWidths& widths, std::vector<TextEdit> more) {
    SplicedSheet result;
    int min_row = scan.min_row, max_row = scan.max_row;
    int min_column = scan.min_column, max_column = scan.max_column;
    const auto used = [&](int row, int column) {
        if (min_row == 0 || row < min_row) min_row = row;
        max_row = std::max(max_row, row);
        if (min_column == 0 || column < min_column) min_column = column;
        max_column = std::max(max_column, column);
    };
    const std::string& p = scan.prefix;

    std::vector<TextEdit> edits = std::move(more);
    // The rows given cells walk along the sheet's row elements, both rising.
    auto element = scan.rows.begin();
    std::string new_rows;  // rows without an element, gathered for one place
    std::size_t new_rows_at = 0;
    const auto flush_new_rows = [&]() {
        if (!new_rows.empty()) edits.push_back({new_rows_at, 0, std::move(new_rows)});
        new_rows.clear();
    };
    for (auto& [row, placed] : cells) {
        while (element != scan.rows.end() && element->number < row)
            ++element;
        int last_column = 0;
        for (const PlacedCell& c : placed) {
            if (c.xml.empty()) continue;
            used(row, c.column);
            last_column = std::max(last_column, c.column);
        }
        if (element != scan.rows.end() && element->number == row) {
            flush_new_rows();  // rows gathered so far go before this one
            // Each placed cell replaces the row's cell at its column, or goes
            // before the first cell right of it; the rest after the last.
            std::string after_last;
            auto existing = element->cells.begin();
            for (PlacedCell& c : placed) {
                while (existing != element->cells.end() && existing->column < c.column)
                    ++existing;
                if (existing != element->cells.end() && existing->column == c.column) {
                    edits.push_back(
                        {existing->begin, existing->end - existing->begin, std::move(c.xml)});
                } else if (existing != element->cells.end()) {
                    edits.push_back({existing->begin, 0, std::move(c.xml)});
                } else {
                    after_last += c.xml;
                }
            }
            // Each cell's text now stands in an edit: a large register is
            // not held twice over while its output is put together.
            std::vector<PlacedCell>().swap(placed);
            const std::string_view tag = xml.substr(element->tag_begin, element->tag_size);
            std::string new_tag(tag);
            if (const std::optional<TagAttribute> spans = find_tag_attribute(tag, "spans");
                spans && last_column > 0)
                new_tag = with_attribute(tag, "spans", widened_spans(spans->value, last_column));
            if (element->self_closing) {
                if (after_last.empty()) continue;
                // "<row .../>" opens instead, and closes after the new cells.
                new_tag.erase(new_tag.size() - 2);
                while (!new_tag.empty() && is_xml_space(new_tag.back()))
                    new_tag.pop_back();
                edits.push_back({element->tag_begin, element->tag_size,
                                 new_tag + ">" + after_last + "</" + p + "row>"});
            } else {
                if (new_tag != tag)
                    edits.push_back({element->tag_begin, element->tag_size, new_tag});
                if (!after_last.empty())
                    edits.push_back({element->insert_at, 0, std::move(after_last)});
            }
            continue;
        }
        std::string added;
        for (const PlacedCell& c : placed)
            added += c.xml;
        std::vector<PlacedCell>().swap(placed);
        if (added.empty()) continue;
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
        for (TextEdit& e : edits) {
            if (e.at == scan.data_tag_begin) e.size = scan.data_tag_size;
        }
        std::string tag(xml.substr(scan.data_tag_begin, scan.data_tag_size));
        tag.erase(tag.size() - 2);
        while (!tag.empty() && is_xml_space(tag.back()))
            tag.pop_back();
        for (TextEdit& e : edits) {
            if (e.at == scan.data_tag_begin) e.with = tag + ">" + e.with + "</" + p + "sheetData>";
        }
    }

    widen(xml, scan, widths, edits);

    if (scan.has_dimension && min_row != 0) {
        const std::string_view tag = xml.substr(scan.dimension_begin, scan.dimension_size);
        const std::string first = reference(min_row, min_column);
        const std::string last = reference(max_row, max_column);
        edits.push_back({scan.dimension_begin, scan.dimension_size,
                         with_attribute(tag, "ref", first == last ? first : first + ":" + last)});
    }

    // At one place, what goes in comes before what is replaced there: a new
    // cell left of the one replaced, new rows before a row whose tag changes.
    if (!apply_edits(xml, std::move(edits), result.xml))
        result.error = "工作表的单元格位置互相重叠，无法写回";
    return result;
}

}  // namespace annotate
