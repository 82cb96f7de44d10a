// Reading and checking a batch list in tests, whichever list it is.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "batch/classify.h"
#include "handlers/controls.h"
#include "lookup/normalize.h"
#include "numbers/standard_number.h"

namespace listchecks {

using text::Text;

// One column, top to bottom.
inline std::vector<Text> list_column(stdcheck::BatchList& list, int column) {
    std::vector<Text> out;
    for (int r = 0; r < stdcheck::list_row_count(list); ++r)
        out.push_back(stdcheck::list_get_cell(list, r, column));
    return out;
}

// Every row that has a result shows the result of its own number, and the
// status that result gives its own number.
inline void expect_results_match_their_rows(stdcheck::BatchList& list) {
    const std::vector<stdcheck::Row> rows = list.snapshot();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const stdcheck::Row& row = rows[static_cast<std::size_t>(r)];
        Text own = row.cell(stdcheck::kColumnNumber);
        const Text found = row.cell(stdcheck::kColumnLatestNumber);
        if (found.empty()) continue;
        if (!row.details.replaced_by.empty()) {
            // Replaced under another number: the chain runs from the row's
            // own standard to the edition shown.
            const auto first = numbers::parse_site_number(row.details.replaced_by.front());
            ASSERT_TRUE(first.has_value()) << "row " << r;
            EXPECT_EQ(lookup::search_keyword(own), numbers::search_keyword_of(*first))
                << "row " << r;
            EXPECT_EQ(row.details.replaced_by.back(), found) << "row " << r;
            continue;
        }
        Text found_copy = found;  // search_keyword normalizes its argument in place
        EXPECT_EQ(lookup::search_keyword(own), lookup::search_keyword(found_copy)) << "row " << r;
        EXPECT_EQ(stdcheck::list_get_cell(list, r, stdcheck::kColumnStatus),
                  stdcheck::status_text(stdcheck::classify(found, own)))
            << "row " << r;
    }
}

}  // namespace listchecks
