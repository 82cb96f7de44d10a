#include "cli/notify.h"

#include <algorithm>

#include "batch/columns.h"
#include "batch/statuses.h"

namespace stdcheck {

bool needs_attention(const Row& row) {
    const Status status = status_of(row.cell(kColumnStatus));
    if (status == Status::kNone) return false;  // never reached: a stopped batch
    return status != Status::kCurrent || !row.details.upcoming_number.empty() ||
           !row.details.change_note.empty();
}

void notify_attention(const Notifier& notify, const std::vector<Row>& rows,
                      const std::string& where) {
    if (!notify) return;
    const auto count = std::count_if(rows.begin(), rows.end(), needs_attention);
    if (count == 0) return;
    notify("stdcheck 查新：" + std::to_string(count) + " 条需处理", "详见 " + where);
}

}  // namespace stdcheck
