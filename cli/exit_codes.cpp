#include "cli/exit_codes.h"

#include <algorithm>

#include "batch/attention.h"
#include "batch/engine.h"
#include "batch/statuses.h"

namespace stdcheck {

// A row whose lookup failed may show the site's last answer, whatever its
// status: it is still unanswered now.
bool row_unanswered(const Row& row) {
    return row.details.failure.failed();
}

bool row_unchecked(const Row& row) {
    return row.status == Status::kNone;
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
