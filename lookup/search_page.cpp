#include "lookup/search_page.h"

#include <algorithm>

#include "lookup/normalize.h"
#include "lookup/site_text.h"
#include "text/gbk.h"

namespace lookup {

namespace {

constexpr std::string_view kRowStartMarker = "<tr bgcolor=";
constexpr std::string_view kRowEndMarker = "</tr>";
constexpr std::size_t npos = std::string_view::npos;

// The first status word that stands as an element's whole text (">word</")
// in the row; kNone when none does.
SiteStatus row_status(std::string_view row) {
    for (const SiteStatus status : site_statuses()) {
        const text::Text element = text::concat_text(">", site_status_word(status), "</");
        if (text::find_aligned(row, element, 0) != npos) return status;
    }
    return SiteStatus::kNone;
}

// The row's texts as shown: the site leaves blanks after some of them.
LookupResult shown(LookupResult fields) {
    for (text::Text* t : {&fields.number, &fields.title, &fields.publish_date, &fields.publisher})
        *t = shown_site_text(*t);
    return fields;
}

RowCells shown(RowCells cells) {
    for (text::Text* t :
         {&cells.number, &cells.title, &cells.publisher, &cells.implement_date, &cells.site_status})
        *t = shown_site_text(*t);
    return cells;
}

}  // namespace

SearchPage read_search_page(std::string_view page) {
    SearchPage out;
    out.written_current = extract_current_row(page);
    out.current = shown(out.written_current);
    // Each row runs from its row start to its end tag, or to the next row's
    // start when it has none. What follows the table (a status filter, a
    // legend) is no row's: its words would otherwise go to the last row.
    std::size_t start = text::find_aligned(page, kRowStartMarker, 0);
    while (start != npos) {
        const std::size_t body = start + kRowStartMarker.size();
        const std::size_t next = text::find_aligned(page, kRowStartMarker, body);
        const std::size_t end = std::min(text::find_aligned(page, kRowEndMarker, body),
                                         next == npos ? page.size() : next);
        const std::string_view row = page.substr(body, end - body);
        LookupResult fields = shown(read_row_fields(row));
        if (text::find_aligned(row, current_marker(), 0) != npos) fields.status = status_current();
        text::Text number = fields.number;
        out.editions.push_back({normalize_number(number), row_status(row), std::move(fields),
                                shown(read_row_cells(row))});
        start = next;
    }
    return out;
}

namespace {

// Every byte past ASCII leads a two-byte GBK character, and no byte is NUL.
bool well_formed_gbk(std::string_view body) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto lead = static_cast<unsigned char>(body[i]);
        if (lead == 0) return false;
        if (lead < 0x80) continue;
        if (lead == 0x80 || lead == 0xFF || i + 1 == body.size()) return false;
        const auto trail = static_cast<unsigned char>(body[++i]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    }
    return true;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// "共3页", "共 0 页": the page count the crumb trail gives.
bool has_page_count(std::string_view body) {
    const text::Text total = GBK("共");
    const text::Text pages = GBK("页");
    for (std::size_t at = text::find_aligned(body, total, 0); at != npos;
         at = text::find_aligned(body, total, at + total.size())) {
        std::size_t i = at + total.size();
        while (i < body.size() && is_space(body[i]))
            ++i;
        const std::size_t digits = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9')
            ++i;
        if (i == digits) continue;
        while (i < body.size() && is_space(body[i]))
            ++i;
        if (body.substr(i, pages.size()) == pages) return true;
    }
    return false;
}

// A result row: a row start whose tag's title names an edition ("编号：").
bool has_result_row(std::string_view body) {
    const text::Text number_label = GBK("编号：");
    for (std::size_t at = text::find_aligned(body, kRowStartMarker, 0); at != npos;
         at = text::find_aligned(body, kRowStartMarker, at + kRowStartMarker.size())) {
        const std::size_t tag_end = text::find_aligned(body, ">", at);
        const std::string_view tag = body.substr(at, tag_end == npos ? npos : tag_end - at);
        if (text::find_aligned(tag, number_label, 0) != npos) return true;
    }
    return false;
}

}  // namespace

const text::Text& nothing_found_notice() {
    static const text::Text notice = GBK("没有找到相关标准");
    return notice;
}

bool is_result_page(std::string_view body) {
    if (!well_formed_gbk(body)) return false;
    return has_result_row(body) || text::find_aligned(body, nothing_found_notice(), 0) != npos ||
           has_page_count(body);
}

}  // namespace lookup
