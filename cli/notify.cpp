#include "cli/notify.h"

#include <algorithm>

#include "batch/attention.h"

namespace stdcheck {

void notify_attention(const Notifier& notify, const std::vector<Row>& rows,
                      const std::string& where) {
    if (!notify) return;
    const auto count = std::count_if(rows.begin(), rows.end(), [](const Row& row) {
        return row_attention(row) != Attention::kNone;
    });
    if (count == 0) return;
    notify("stdcheck 查新：" + std::to_string(count) + " 条需处理", "详见 " + where);
}

}  // namespace stdcheck
