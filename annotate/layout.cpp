/*
 * Checks an annotation against a file of last_row rows or records, returning a Layout whose error
 * is the first check that fails. Titles must be nonempty, header_row must lie in 0..last_row, and
 * each result row must lie in 1..last_row with one cell per title. A header_row of 0 means no
 * header was found. The titles then go to row 1 unless row 1 holds results.
 */
#include "annotate/layout.h"

namespace annotate {

Layout lay_out(const Annotation& a, int last_row, const std::string& unit) {
    Layout layout;
    // The layout returned here still has titles_row 0.
    const auto fail = [&](std::string why) {
        layout.error = std::move(why);
        return layout;
    };
    if (a.titles.empty()) return fail("没有要加的结果列");
    if (a.header_row < 0 || a.header_row > last_row)
        return fail("表头所在的第 " + std::to_string(a.header_row) + " " + unit + "不在文件里");
    for (const auto& [row, cells] : a.rows) {
        if (row < 1 || row > last_row)
            return fail("第 " + std::to_string(row) + " " + unit + "不在文件里（共 " +
                        std::to_string(last_row) + " " + unit + "）");
        if (cells.size() != a.titles.size())
            return fail("第 " + std::to_string(row) + " " + unit + "有 " +
                        std::to_string(cells.size()) + " 个结果，结果列却是 " +
                        std::to_string(a.titles.size()) + " 列");
    }
    if (a.header_row > 0) {
        // Titles written into the header row would overwrite that row's results.
        if (a.rows.contains(a.header_row))
            return fail("表头所在的第 " + std::to_string(a.header_row) + " " + unit + "也有结果");
        layout.titles_row = a.header_row;
        return layout;
    }
    // Without a known header the titles take the first row, unless a result
    // already does: a result is not given up for a title.
    if (a.rows.contains(1)) {
        // titles_row stays 0, so no titles are written, but the layout still succeeds.
        layout.note = "找不到表头，第 1 " + unit + "又有结果：结果列没有标题";
    } else {
        layout.titles_row = 1;
        layout.note = "找不到表头：结果列的标题写在第 1 " + unit;
    }
    return layout;
}

}  // namespace annotate
