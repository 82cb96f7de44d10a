#include "batch/row_check.h"

#include <algorithm>

#include "batch/classify.h"
#include "batch/statuses.h"
#include "text/gbk.h"

namespace stdcheck {

namespace {

bool refused_status(int status) {
    return status == 403 || status == 429 || status >= 500;
}

}  // namespace

bool lookup_failed(int http_status, const lookup::LookupResult& current) {
    if (http_status == 0) return true;
    return refused_status(http_status) && current.status != lookup::status_current();
}

std::chrono::seconds back_off(int retry, int retry_after) {
    if (retry_after >= 0) return std::min(std::chrono::seconds(retry_after), kLongestBackOff);
    const int doublings = std::clamp(retry - 1, 0, 5);  // 2^5 s is past the cap already
    return std::min(std::chrono::seconds(1 << doublings), kLongestBackOff);
}

std::optional<RowResult> check_number(BatchRun& run, const text::Text& keyword,
                                      const text::Text& normalized_number) {
    if (run.stopped()) return std::nullopt;
    RowResult result;
    // Without tries a run asks once for every row, with no second try;
    // with them, a keyword's answered page serves every row that shares it.
    const bool share_pages = run.options().retries > 0;
    std::optional<KnownAnswer> answer;
    if (share_pages) answer = run.known(keyword);
    if (!answer) {
        // Asks until an answer comes, the tries are used up, or the run stops.
        lookup::SearchAnswer got;
        for (int retry = 0;; ++retry) {
            got = lookup::search(keyword);
            ++result.details.requests;
            if (got.url_refused) break;  // never sent: asking again changes nothing
            if (!lookup_failed(got.http_status, got.page.current)) break;
            if (retry >= run.options().retries) break;
            const auto wait = back_off(retry + 1, got.retry_after).count();
            if (!run.wait(wait * run.options().back_off_second)) break;
        }
        answer = KnownAnswer{got.url, got.http_status,
                             std::make_shared<const lookup::SearchPage>(std::move(got.page))};
        if (share_pages && !lookup_failed(answer->http_status, answer->page->current)) {
            run.remember(keyword, *answer);
        }
    }
    const lookup::LookupResult& current = answer->page->current;
    result.status = classify(current.number, normalized_number);
    result.latest_number = current.number;
    result.latest_title = current.title;
    result.details.http_status = answer->http_status;
    result.details.publish_date = current.publish_date;
    result.details.publisher = current.publisher;
    result.details.url = answer->url;
    result.details.edition_status = lookup::edition_status(*answer->page, normalized_number);
    if (result.status == Status::kUnknown) {
        result.details.reason = unknown_reason(answer->http_status, current, normalized_number,
                                               result.details.edition_status);
    }
    return result;
}

text::Text unknown_reason(int http_status, const lookup::LookupResult& current,
                          const text::Text& normalized_number, const text::Text& edition_status) {
    text::Text reason;
    if (http_status == 0) {
        reason = GBK("查询失败：无应答");
    } else if (lookup_failed(http_status, current)) {
        reason = GBK("查询失败：HTTP ") + text::int_to_text(http_status);
    } else if (current.status != lookup::status_current() || current.number.empty()) {
        reason = GBK("网站未列出现行版本");
    } else if (text::text_to_int(site_edition_year(current.number)) <
               text::text_to_int(typed_edition_year(normalized_number))) {
        reason = GBK("所查版本晚于现行版本 ") + current.number;
    } else {
        reason = GBK("所查版本无法与现行版本比较 ") + current.number;
    }
    if (!edition_status.empty()) reason += GBK("，本版状态：") + edition_status;
    return reason;
}

}  // namespace stdcheck
