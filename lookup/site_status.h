// The status words the site writes beside an edition (a result row's last
// cell, a detail page's 标准状态): the one table of them, and what each means.
#pragma once

#include <string_view>
#include <vector>

#include "text/text.h"

namespace lookup {

enum class SiteStatus {
    kNone,       // no known word stands there
    kCurrent,    // 现行: in force
    kUpcoming,   // 即将实施: published, not yet in force
    kReplaced,   // 被代替: replaced by a newer edition
    kAbolished,  // 废止
    kVoid,       // 作废: withdrawn, as 废止
};

// The word for a status, GBK; "" for kNone.
const text::Text& site_status_word(SiteStatus status);

// The status a word names, the site's blanks around it left out; kNone for
// any other word.
SiteStatus site_status_of(std::string_view word);

// The known words in the order a row's cells are tried for one.
const std::vector<SiteStatus>& site_statuses();

// Withdrawn with nothing in force in its place on its own row (废止, 作废).
inline bool withdrawn(SiteStatus status) {
    return status == SiteStatus::kAbolished || status == SiteStatus::kVoid;
}

}  // namespace lookup
