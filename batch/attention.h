// Which checked rows need someone's attention: one rule for the report's
// 需处理 section and for the exit code a script reads.
#pragma once

#include "batch/row_store.h"

namespace stdcheck {

// Out of date or about to be: any checked status but 现行, or a 现行 edition
// with a newer one listed as coming into force. A row not checked yet is
// neither.
bool row_outdated(const Row& row);

// Changed since its last check: the row carries a change note.
bool row_changed(const Row& row);

// Why a row needs attention, in the order the report lists them.
enum class Attention {
    kNone,
    kNewer,        // 有新标准
    kAbolished,    // 已废止
    kUpcoming,     // 即将实施
    kNewerComing,  // 现行, a newer edition upcoming
    kChanged,      // changed since the last check, and none of the above
    kUnknown,      // 未知, with its reason
};

// The first of the reasons above that holds for the row; kNone for a row
// that needs nothing.
Attention row_attention(const Row& row);

}  // namespace stdcheck
