// A standard's history as the store keeps it: one line per check of it in a
// run, for `stdcheck history` and the window's 查看历史 alike.
#pragma once

#include <string>
#include <vector>

#include "store/store.h"

namespace stdcheck {

struct CheckHistory {
    std::string number;  // the number as typed, UTF-8
    // One line per run, oldest first, UTF-8: "2026-12-13 09:30  有新标准
    // 现行版本 GB/T 50001-2017  网站：被代替  来自网站  所在位置（3 处）：第2行、
    // 第5行、第9行". A register citing the standard at several places is one
    // line, its places folded in (the first few, then 等); a run whose checks
    // heard different answers has a line for each. When there is none, the
    // one line "没有 GB/T 50001-2010 的查询记录", the number as typed.
    std::vector<std::string> lines;
    bool found = false;  // some check was kept
};

// The history of `typed_utf8`, read under the key the batch keeps its checks
// by (normalized unless `literal`). `store` may be null: nothing kept.
CheckHistory check_history(store::Store* store, const std::string& typed_utf8, bool literal);

}  // namespace stdcheck
