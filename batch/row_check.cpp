#include "batch/row_check.h"

#include <algorithm>

#include "batch/classify.h"
#include "batch/edition_match.h"
#include "batch/statuses.h"
#include "batch/stored_answers.h"
#include "lookup/search.h"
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

namespace {

// A page lists the keyword's standards when one of its rows' numbers holds
// the keyword's serial digits (a code may have gained /T since), or it lists
// nothing at all. Another search's page (a server that answers a kept
// connection with the page it sent before) is never kept for the rest of the
// run or for later runs.
bool page_answers(const lookup::SearchPage& page, const text::Text& keyword) {
    std::size_t digits = keyword.size();
    while (digits > 0 && keyword[digits - 1] >= '0' && keyword[digits - 1] <= '9')
        --digits;
    const std::string_view serial = std::string_view(keyword).substr(digits);
    if (page.editions.empty() || serial.empty()) return true;
    for (const lookup::ListedEdition& e : page.editions)
        if (e.normalized_number.find(serial) != text::Text::npos) return true;
    return false;
}

// The page for a keyword, and whether the batch gave up on the site for it.
struct Fetched {
    KnownAnswer answer;
    pace::GiveUpReason gave_up = pace::GiveUpReason::kNone;
};

// The page for the keyword: one the run already has, one kept from an earlier
// run while fresh, or the site's answer, asked at the run's pace; nullopt when
// the run stopped before the site was asked.
std::optional<Fetched> page_for(BatchRun& run, const text::Text& keyword, int& requests) {
    // With tries a keyword's answered page serves every row that shares it;
    // the plain mode asks once for every row.
    const bool share_pages = run.options().retries > 0;
    if (share_pages) {
        if (auto known = run.known(keyword)) return Fetched{*known};
        if (auto kept = stored_answer(run.options(), keyword)) {
            run.remember(keyword, *kept);
            return Fetched{*kept};
        }
    }
    // Asks until an answer comes, the row's tries are used up, the pace gives
    // up on the site, or the run stops. A refusal while the pace is still
    // slowing down is the site's doing, not the row's: it costs no try.
    pace::Pace* const pace = run.pace();
    const pace::Sleep sleep = [&run](std::chrono::milliseconds d) { return run.wait_for_pace(d); };
    std::optional<lookup::SearchAnswer> got;
    bool gave_up = false;
    for (int tries_used = 0;;) {
        if (pace != nullptr && !pace->wait_turn(sleep)) {
            gave_up = !run.stopped();
            break;
        }
        got = lookup::search(keyword);
        ++requests;
        if (got->url_refused) break;  // never sent: asking again changes nothing
        if (pace == nullptr) break;   // the plain mode asks once
        if (!lookup_failed(got->http_status, got->page.current)) {
            pace->answered();
            break;
        }
        const pace::Refusal refusal = pace->refused(got->retry_after);
        if (refusal.gave_up) {
            gave_up = true;
            break;
        }
        if (refusal.counts_against_row && ++tries_used > run.options().retries) break;
    }
    if (!got && !gave_up) return std::nullopt;
    if (!got) {
        got.emplace();  // the site was not asked for this keyword at all
        got->url = lookup::search_url(keyword);
    }
    Fetched fetched{KnownAnswer{got->url, got->http_status,
                                std::make_shared<const lookup::SearchPage>(std::move(got->page)),
                                unix_now(), false}};
    if (gave_up) fetched.gave_up = pace->snapshot().gave_up;
    const KnownAnswer& answer = fetched.answer;
    if (!lookup_failed(answer.http_status, answer.page->current) &&
        page_answers(*answer.page, keyword)) {
        if (share_pages) run.remember(keyword, answer);
        store_answer(run.options(), keyword, answer);
    }
    return fetched;
}

void take_edition(RowResult& result, const lookup::LookupResult& edition) {
    result.latest_number = edition.number;
    result.latest_title = edition.title;
    result.details.publish_date = edition.publish_date;
    result.details.publisher = edition.publisher;
}

// Compares with the previous check of the number and keeps this one.
void note_change(const BatchRun& run, RowResult& result, const text::Text& normalized_number,
                 bool answered) {
    const auto& store = run.options().store;
    if (!store) return;
    const text::Text& status = status_text(result.status);
    if (auto previous = store->previous_check(normalized_number, run.started_at())) {
        result.details.previous_status = previous->status;
        result.details.previous_latest = previous->latest_number;
        result.details.previous_checked_at = previous->checked_at;
        result.details.change_note = change_note(*previous, status, result.latest_number);
    }
    // A failed lookup tells nothing about the standard: it is no check.
    if (answered) {
        store->record_check({normalized_number, status, result.latest_number, unix_now()});
    }
}

}  // namespace

std::optional<RowResult> check_number(BatchRun& run, const text::Text& keyword,
                                      const text::Text& normalized_number,
                                      const numbers::StandardNumber* typed) {
    if (run.stopped()) return std::nullopt;
    RowResult result;
    const std::optional<Fetched> fetched = page_for(run, keyword, result.details.requests);
    if (!fetched) return std::nullopt;
    const KnownAnswer& answer = fetched->answer;
    const lookup::SearchPage& page = *answer.page;
    result.details.http_status = answer.http_status;
    result.details.url = answer.url;
    result.details.asked_at = answer.asked_at;
    result.details.from_store = answer.from_store;
    result.details.edition_status = lookup::edition_status(page, normalized_number);
    if (typed == nullptr) {
        // Taken as written: the first edition the site marks current.
        take_edition(result, page.current);
        result.status = classify(page.current.number, normalized_number);
        if (result.status == Status::kUnknown) {
            result.details.reason = unknown_reason(
                answer.http_status, page.current, normalized_number, result.details.edition_status);
        }
    } else {
        const EditionMatch match = match_current_edition(page, *typed);
        if (match.current != nullptr) {
            take_edition(result, match.current->fields);
            result.status = classify_edition(*typed, match.current->fields.number);
        } else {
            result.status = Status::kUnknown;
        }
        if (result.status == Status::kUnknown) {
            result.details.reason =
                match.current == nullptr && match.look_alike != nullptr &&
                        !lookup_failed(answer.http_status, page.current)
                    ? look_alike_note(*match.look_alike)
                    : unknown_reason(answer.http_status,
                                     match.current ? match.current->fields : lookup::LookupResult{},
                                     normalized_number, {});
            if (!result.details.edition_status.empty())
                result.details.reason += GBK("，本版状态：") + result.details.edition_status;
        }
    }
    if (fetched->gave_up != pace::GiveUpReason::kNone) {
        result.status = Status::kUnknown;
        result.details.reason = gave_up_reason(fetched->gave_up);
    }
    note_change(run, result, normalized_number, !lookup_failed(answer.http_status, page.current));
    return result;
}

text::Text gave_up_reason(pace::GiveUpReason why) {
    return why == pace::GiveUpReason::kNoAnswer ? GBK("查询失败：网站久无应答，已停止询问")
                                                : GBK("查询失败：网站持续拒绝，已停止询问");
}

text::Text unknown_reason(int http_status, const lookup::LookupResult& current,
                          const text::Text& normalized_number, const text::Text& edition_status) {
    text::Text reason;
    if (http_status == 0) {
        reason = GBK("查询失败：无应答");
    } else if (lookup_failed(http_status, current) || (http_status >= 400 && http_status < 500)) {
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
