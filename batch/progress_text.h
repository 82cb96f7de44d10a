// The progress line the window's status bar and the command line show:
// "已查 n/N　现行 a　有新标准 b　未知 c", then "　即将实施 d" and "　已废止 e"
// when there are any, and while a batch runs the time left
// and any wait the site imposes ("　网站限流，等待 12 秒").
#pragma once

#include <vector>

#include "batch/batch_run.h"
#include "batch/row_store.h"
#include "text/text.h"

namespace stdcheck {

// Adds one row of a list as it stands to `progress`: a row with a status is
// done, and counted by its status.
void count_row(BatchProgress& progress, const Row& row);

// The counts of a list as it stands: rows with a status of all rows.
template <typename Rows>
BatchProgress list_progress(const Rows& rows) {
    BatchProgress p;
    for (const Row& r : rows)
        count_row(p, r);
    return p;
}

// GBK.
text::Text progress_line(const BatchProgress& progress);

}  // namespace stdcheck
