// What the answer store keeps: a search page's answer to one keyword and the
// outcome of checking one standard's number. Texts are GBK, as the site wrote them.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text.h"

namespace store {

// One result row of a search page.
struct PageRow {
    text::Text number;
    text::Text title;
    text::Text publish_date;
    text::Text publisher;
    text::Text status;  // 现行, 被代替, 废止, ...

    friend bool operator==(const PageRow&, const PageRow&) = default;
};

// A keyword the site answered: when, with what HTTP status, at which search
// URL, and every row its page listed (none when it found nothing).
struct Answer {
    text::Text keyword;
    std::int64_t asked_at = 0;  // unix seconds
    int http_status = 0;
    text::Text url;
    std::vector<PageRow> rows;

    friend bool operator==(const Answer&, const Answer&) = default;
};

// The outcome of checking one normalized number.
struct Check {
    text::Text number;  // normalized
    text::Text status;  // 现行, 有新标准, 未知
    text::Text latest_number;
    std::int64_t checked_at = 0;  // unix seconds
    std::int64_t run = 0;         // Store::begin_run's number for the run that made it

    friend bool operator==(const Check&, const Check&) = default;
};

}  // namespace store
