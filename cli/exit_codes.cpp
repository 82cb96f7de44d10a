#include "cli/exit_codes.h"

#include <algorithm>

#include "batch/answer_note.h"
#include "batch/attention.h"
#include "batch/engine.h"
#include "batch/statuses.h"
#include "text/codepage.h"
#include "text/one_line.h"

namespace stdcheck {

// A row whose lookup failed may show the site's last answer, whatever its
// status: it is still unanswered now.
bool row_unanswered(const Row& row) {
    return row.details.failure.failed();
}

bool row_unchecked(const Row& row) {
    return row.status == Status::kNone;
}

std::vector<std::string> unanswered_lines(const std::vector<Row>& rows) {
    std::vector<std::string> lines;
    LookupFailure given_up;
    int unreadable = 0;
    std::vector<const Row*> named;
    for (const Row& row : rows) {
        const LookupFailure& f = row.details.failure;
        if (!f.failed()) continue;
        if (f.site_given_up()) {
            if (!given_up.failed()) given_up = f;
        } else if (f.kind == FailureKind::kUnreadablePage) {
            ++unreadable;
        } else {
            named.push_back(&row);
        }
    }
    // The batch stopped asking the site: every row left reads it, one line says it.
    if (given_up.failed()) lines.push_back(text::gbk_to_utf8(failure_text(given_up)));
    // A page that is not the site's result page may be a block page or a new
    // layout: the user hears of it even when every row reads 未知 for it.
    if (unreadable > 0)
        lines.push_back("网站返回的页面无法识别（" + std::to_string(unreadable) + " 行）");
    for (std::size_t i = 0; i < named.size() && i < kNamedUnansweredRows; ++i) {
        const Row& row = *named[i];
        const std::string place = row.details.place.empty()
                                      ? "第" + text::gbk_to_utf8(row.cell(kColumnIndex)) + "行"
                                      : row.details.place.str();
        lines.push_back(text::one_line(place + " " + text::gbk_to_utf8(row.cell(kColumnNumber)) +
                                       "：" + text::gbk_to_utf8(row_reason(row))));
    }
    if (named.size() > kNamedUnansweredRows) {
        lines.push_back("另有 " + std::to_string(named.size() - kNamedUnansweredRows) +
                        " 行未得到答复");
    }
    return lines;
}

std::string slow_site_line(const BatchRun::ReplyTimes& replies) {
    if (replies.replies == 0 || replies.average < kSlowReply) return {};
    const long long seconds = (replies.average.count() + 500) / 1000;
    return "网站响应缓慢：平均每次查询 " + std::to_string(seconds) + " 秒";
}

std::optional<FailOn> fail_on_named(std::string_view words) {
    FailOn fail_on;
    while (true) {
        const std::size_t comma = words.find(',');
        const std::string_view word = words.substr(0, comma);
        if (word == "changed") {
            fail_on.changed = true;
        } else if (word == "outdated") {
            fail_on.outdated = true;
        } else {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) return fail_on;
        words.remove_prefix(comma + 1);
    }
}

int batch_exit_code(const std::vector<Row>& rows, int signal, FailOn fail_on) {
    if (signal != 0 && std::any_of(rows.begin(), rows.end(), row_unchecked))
        return kExitSignalBase + signal;
    if (std::any_of(rows.begin(), rows.end(), row_unanswered)) return kExitUnanswered;
    const bool needs_attention = std::any_of(rows.begin(), rows.end(), [&](const Row& row) {
        return (fail_on.changed && row_changed(row)) || (fail_on.outdated && row_outdated(row));
    });
    return needs_attention ? kExitNeedsAttention : kExitOk;
}

}  // namespace stdcheck
