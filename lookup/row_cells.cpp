#include "lookup/row_cells.h"

#include <array>

#include "text/text.h"

namespace lookup {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kCells = 5;

// '<', '>', '"', '\'' and '&' are below 0x40, so none of them is ever the
// second byte of a GBK character: plain byte searches for them stay aligned.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool starts_tag(std::string_view s, std::size_t at, std::string_view name) {
    if (s.size() < at + 1 + name.size() || s[at] != '<') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = s[at + 1 + i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != name[i]) return false;
    }
    const std::size_t after = at + 1 + name.size();
    return after == s.size() || s[after] == '>' || s[after] == '/' || is_blank(s[after]);
}

// The text outside tags, "&nbsp;" dropped, blanks trimmed.
text::Text cell_text(std::string_view cell) {
    text::Text out;
    for (std::size_t i = 0; i < cell.size();) {
        if (cell[i] == '<') {
            const std::size_t close = cell.find('>', i);
            if (close == npos) break;
            i = close + 1;
        } else if (cell.substr(i, 6) == "&nbsp;") {
            i += 6;
        } else {
            out += cell[i++];
        }
    }
    std::size_t b = 0, e = out.size();
    while (b < e && is_blank(out[b]))
        ++b;
    while (e > b && is_blank(out[e - 1]))
        --e;
    return out.substr(b, e - b);
}

// The value of the first href="…" (or '…') in `cell`; "" when there is none.
text::Text first_href(std::string_view cell) {
    for (std::size_t at = cell.find("href="); at != npos; at = cell.find("href=", at + 5)) {
        const std::size_t open = at + 5;
        if (open >= cell.size() || (cell[open] != '"' && cell[open] != '\'')) continue;
        const std::size_t close = cell.find(cell[open], open + 1);
        if (close == npos) return {};
        return text::Text(cell.substr(open + 1, close - open - 1));
    }
    return {};
}

}  // namespace

RowCells read_row_cells(std::string_view row) {
    std::array<std::string_view, kCells> cells{};
    std::size_t count = 0;
    for (std::size_t at = row.find('<'); at != npos && count < kCells; at = row.find('<', at + 1)) {
        if (!starts_tag(row, at, "td")) continue;
        const std::size_t open_end = row.find('>', at);
        if (open_end == npos) break;
        // A cell ends at its end tag or, unclosed, where the next one starts.
        std::size_t end = open_end + 1;
        while (end < row.size()) {
            end = row.find('<', end);
            if (end == npos) {
                end = row.size();
                break;
            }
            if (starts_tag(row, end, "/td") || starts_tag(row, end, "td")) break;
            ++end;
        }
        cells[count++] = row.substr(at, end - at);
        at = end - 1;
    }
    RowCells out;
    text::Text* const fields[kCells] = {&out.number, &out.title, &out.publisher,
                                        &out.implement_date, &out.site_status};
    for (std::size_t i = 0; i < count; ++i)
        *fields[i] = cell_text(cells[i]);
    if (count > 0) out.detail_link = first_href(cells[0]);
    return out;
}

}  // namespace lookup
