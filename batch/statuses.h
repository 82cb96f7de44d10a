// The three statuses a batch writes into a row's status column and the
// filters match, in GBK.
#pragma once

#include "text/text.h"

namespace stdcheck {

const text::Text& status_current_edition();  // "现行", the same text the site's current cell holds
const text::Text& status_newer_edition();    // "有新标准"
const text::Text& status_unknown();          // "未知"

}  // namespace stdcheck
