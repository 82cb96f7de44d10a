#include "cli/exit_codes.h"

#include <algorithm>

#include "batch/row_check.h"
#include "batch/statuses.h"

namespace stdcheck {

// A row whose lookup failed may show the site's last answer, whatever its
// status: it is still unanswered now.
bool row_unanswered(const Row& row) {
    return row.details.failure.failed();
}

bool row_unchecked(const Row& row) {
    return status_of(row.cell(kColumnStatus)) == Status::kNone;
}

int batch_exit_code(const std::vector<Row>& rows, int signal) {
    if (signal != 0 && std::any_of(rows.begin(), rows.end(), row_unchecked))
        return kExitSignalBase + signal;
    return std::any_of(rows.begin(), rows.end(), row_unanswered) ? kExitUnanswered : kExitOk;
}

}  // namespace stdcheck
