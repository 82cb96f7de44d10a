// What the answer store keeps: a search page's answer to one keyword, a
// standard's detail page, and the outcome of checking one standard's number.
// Texts are GBK, as the site wrote them.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text.h"
#include "text/utf8_text.h"

namespace store {

// One result row of a search page.
struct PageRow {
    text::Text number;
    text::Text title;
    text::Text publish_date;
    text::Text publisher;
    text::Text status;  // 现行, 被代替, 废止, ...
    // Kept since the store's third layout; "" in rows kept before.
    text::Text implement_date{};  // 实施日期
    text::Text detail_link{};     // the row's link to its detail page, as written
    text::Text site_status{};     // the status cell's word exactly as written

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

// A detail page the site answered: when, with what HTTP status, and its
// fields as written. The 替代情况 text is kept whole; its statements are read
// from it again, so what the store keeps never lags the reader.
struct Detail {
    text::Text url;
    std::int64_t asked_at = 0;  // unix seconds
    int http_status = 0;
    text::Text number;            // 标准编号
    text::Text implement_date;    // 实施日期
    text::Text status;            // 标准状态
    text::Text replacement_text;  // 替代情况

    friend bool operator==(const Detail&, const Detail&) = default;
};

// The outcome of checking one normalized number.
struct Check {
    text::Text number;  // normalized
    text::Text status;  // 现行, 有新标准, 未知
    text::Text latest_number;
    std::int64_t checked_at = 0;  // unix seconds
    std::int64_t run = 0;         // Store::begin_run's number for the run that made it
    // Kept since the store's fourth layout; "", false and 0 in checks kept before.
    text::Text site_status{};   // the site's own status word for the typed edition
    text::Text note{};          // why 未知, or the newer edition coming, as the row said it
    bool from_store = false;    // the answer was the store's, not the site's at the time
    std::int64_t asked_at = 0;  // when the site gave that answer; 0: unknown
    // Kept since the store's fifth layout: the edition listed as coming and
    // its 实施日期, "" for none; false in checks kept before, which tell nothing of it.
    text::Text upcoming_number{};
    text::Text upcoming_date{};
    bool upcoming_known = false;
    // Kept since the store's sixth layout; "" in checks kept before, and for a
    // number that came from no list (a query). UTF-8, as the list's reader wrote it.
    text::Utf8Text place{};  // where the list cited it: "第12行", "国家标准!B7"

    friend bool operator==(const Check&, const Check&) = default;
};

}  // namespace store
