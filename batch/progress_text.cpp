/*
 * Counts a list's rows into a BatchProgress and writes it as the one status line. count_row only
 * adds to the counts, and progress_line only reads them. Optional parts of the line show only when
 * their counts or waits call for them.
 */
#include "batch/progress_text.h"

#include <cmath>

#include "batch/statuses.h"
#include "text/gbk.h"

namespace stdcheck {

// Every row adds to total, but only a row with a status other than kNone adds to done and the
// tally.
void count_row(BatchProgress& p, const Row& r) {
    ++p.total;
    const Status status = r.status;
    if (status == Status::kNone) return;
    ++p.done;
    p.tally.add(status);
    // The list still says why its last batch stopped asking the site.
    if (!p.site_given_up.failed() && r.details.failure.site_given_up())
        p.site_given_up = r.details.failure;
}

text::Text progress_line(const BatchProgress& p) {
    using text::int_to_text;
    text::Text line =
        text::concat_text(GBK("已查 "), int_to_text(p.done), "/", int_to_text(p.total),
                          GBK("　现行 "), int_to_text(p.tally.current), GBK("　有新标准 "),
                          int_to_text(p.tally.newer), GBK("　未知 "), int_to_text(p.tally.unknown));
    // Lists that never meet these statuses keep the line they always had.
    if (p.tally.upcoming > 0) line += GBK("　即将实施 ") + int_to_text(p.tally.upcoming);
    if (p.tally.abolished > 0) line += GBK("　已废止 ") + int_to_text(p.tally.abolished);
    if (p.running && p.seconds_left >= 0) {
        // Rounded up, so 59.2 seconds left reads 60 and takes the minutes form, 1 分 0 秒.
        const auto seconds = static_cast<std::int32_t>(std::ceil(p.seconds_left));
        line += GBK("　剩余约 ");
        if (seconds >= 60) {
            line +=
                int_to_text(seconds / 60) + GBK(" 分 ") + int_to_text(seconds % 60) + GBK(" 秒");
        } else {
            line += int_to_text(seconds) + GBK(" 秒");
        }
    }
    // A recorded give-up replaces any wait note, so the two never show together.
    if (p.site_given_up.failed()) {
        line += GBK("　") + failure_text(p.site_given_up);
    } else if (p.running && p.site_wait_seconds >= 0) {
        line += p.site_unreachable
                    ? GBK("　无法连接网站，") + int_to_text(p.site_wait_seconds) + GBK(" 秒后再试")
                    : GBK("　网站限流，等待 ") + int_to_text(p.site_wait_seconds) + GBK(" 秒");
    }
    return line;
}

}  // namespace stdcheck
