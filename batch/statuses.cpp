#include "batch/statuses.h"

#include "lookup/extract.h"
#include "text/gbk.h"

namespace stdcheck {

const text::Text& status_current_edition() {
    return lookup::status_current();
}
const text::Text& status_newer_edition() {
    return GBK("有新标准");
}
const text::Text& status_unknown() {
    return GBK("未知");
}

}  // namespace stdcheck
