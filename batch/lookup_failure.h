// Why a row's lookup brought no answer from the site, kept as what happened
// from the wire to the row, and told to the user in one phrase.
#pragma once

#include "text/text.h"

namespace stdcheck {

enum class FailureKind {
    kNone,               // the site answered
    kHttpStatus,         // an error status for this keyword: "查询失败：HTTP 500"
    kThrottled,          // 403, 429 or 503 after the row's tries: "网站限流（HTTP 429）"
    kCannotConnect,      // "无法连接网站 HOST"
    kNoReply,            // connected, no reply within the bound: "网站无应答"
    kIncomplete,         // "网站应答不完整"
    kTooLarge,           // "页面过大"
    kTooManyRedirects,   // "重定向过多"
    kRedirectElsewhere,  // "跳转到其他网站"
    kWaitTooLong,        // "网站要求等待 N 秒（超过上限）"
    kKeptRefusing,       // the batch gave up at its slowest pace
    kThrottledTooLong,   // refusals for as long as the batch waits for an answer
    kSilent,             // searches of several keywords went without a reply
    kNotSent,            // the search URL cannot be sent (a line break, far too long)
    kUnreadablePage,  // a page without the result page's marks: "网站返回的页面无法识别"
    kDetailsSilent,   // the detail pages kept quiet: given up alone, the searches went on
    kDeadline,        // the run's time was up (wait_seconds: its bound): no request more
};

struct LookupFailure {
    FailureKind kind = FailureKind::kNone;
    int http_status = 0;          // kHttpStatus, kThrottled
    long long wait_seconds = -1;  // kThrottled, kWaitTooLong: the wait the site named; -1: none
    text::Text host;              // kCannotConnect: the site that could not be reached

    bool failed() const { return kind != FailureKind::kNone; }
    // The batch stopped asking the site: every row left reads this.
    bool site_given_up() const {
        return kind == FailureKind::kCannotConnect || kind == FailureKind::kWaitTooLong ||
               kind == FailureKind::kKeptRefusing || kind == FailureKind::kThrottledTooLong ||
               kind == FailureKind::kSilent || kind == FailureKind::kDeadline;
    }
};

// What the row's 说明 says, GBK; "" for kNone.
text::Text failure_text(const LookupFailure& failure);

}  // namespace stdcheck
