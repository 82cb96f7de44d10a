// What changed since the last check of a number: the note a row shows, and
// how many rows of a list carry one.
#pragma once

#include <algorithm>
#include <iterator>

#include "batch/row_store.h"
#include "store/records.h"
#include "text/text.h"

namespace stdcheck {

// The check of a number in an earlier run, as the store kept it: its status
// read once, here, from the word the store holds.
struct PreviousCheck {
    Status status = Status::kNone;
    text::Text latest_number;
    std::int64_t checked_at = 0;  // 0: never checked before
    // The edition listed as coming then, and its 实施日期; unknown for a
    // check kept before the store kept them.
    text::Text upcoming_number;
    text::Text upcoming_date;
    bool upcoming_known = false;
};
PreviousCheck previous_check_of(const store::Check& kept);

// Every difference that matters between the earlier check and now, in words,
// joined by "；": the edition in force ("新版本 GB/T 50001-2017（上次 2026-09-01
// 为现行）"), its 年版 ("现行版本改为 2018年版（上次 2026-09-01 为 GB 50016-2014）"),
// a replacement followed ("替代：GBJ 16-87 → GB 50016-2006 → GB 50016-2014（上次
// 2026-09-01 为未知）"), an abolition ("已废止（上次 2026-09-01 为现行）"), the
// status alone ("状态由现行变为未知（上次 2026-09-01）"), and an edition coming:
// newly listed ("新版本 GB 50300-2026 将于 2027-09-01 实施（上次 2026-09-01 未列出）"),
// re-dated ("GB 50300-2026 的实施日期由 2027-09-01 改为 2028-01-01") or no longer
// listed ("即将实施的 GB 50300-2026 已不再列出（上次 2026-09-01 列出）"). "" when
// nothing changed or there is no earlier check. GBK.
text::Text change_note(const PreviousCheck& previous, const RowResult& now);

// The rows with a change note, for the count "较上次变化 N"; `rows` is any
// range of Row (the window's rows, a snapshot).
template <typename Rows>
int changed_row_count(const Rows& rows) {
    return static_cast<int>(std::count_if(std::begin(rows), std::end(rows), [](const Row& row) {
        return !row.details.change_note.empty();
    }));
}

}  // namespace stdcheck
