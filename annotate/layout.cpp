#include "annotate/layout.h"

namespace annotate {

Layout lay_out(const Annotation& a, int last_row, const std::string& unit) {
    Layout layout;
    const auto fail = [&](std::string why) {
        layout.error = std::move(why);
        return layout;
    };
    if (a.titles.empty()) return fail("no result columns to add");
    if (a.header_row < 0 || a.header_row > last_row)
        return fail("header " + unit + " " + std::to_string(a.header_row) + " is not in the file");
    for (const auto& [row, cells] : a.rows) {
        if (row < 1 || row > last_row)
            return fail(unit + " " + std::to_string(row) + " is not in the file (" +
                        std::to_string(last_row) + " " + unit + "s)");
        if (cells.size() != a.titles.size())
            return fail(unit + " " + std::to_string(row) + " has " + std::to_string(cells.size()) +
                        " results for " + std::to_string(a.titles.size()) + " columns");
    }
    if (a.header_row > 0) {
        if (a.rows.contains(a.header_row))
            return fail("header " + unit + " " + std::to_string(a.header_row) +
                        " also has results");
        layout.titles_row = a.header_row;
        return layout;
    }
    // Without a known header the titles take the first row, unless a result
    // already does: a result is not given up for a title.
    if (a.rows.contains(1)) {
        layout.note = "no header " + unit + " known and " + unit +
                      " 1 holds results: the columns have no titles";
    } else {
        layout.titles_row = 1;
        layout.note = "no header " + unit + " known: titles on " + unit + " 1";
    }
    return layout;
}

}  // namespace annotate
