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

// The statuses a whole site refuses with when it is busy or guards itself;
// every other error is about the one search.
bool site_refusal(int status) {
    return status == 403 || status == 429 || status == 503;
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

// The page for a keyword, and why the lookup brought none when it did not.
struct Fetched {
    KnownAnswer answer;
    LookupFailure failure;
};

// What one search's outcome means for the batch.
enum class Outcome {
    kAnswered,        // a page (whatever it lists)
    kKeywordFailure,  // this keyword's own: tried again at its own back-off
    kFinal,           // this keyword's own, and asking again would change nothing
    kRefused,         // the whole site refused (403, 429, 503)
    kCannotConnect,   // no connection to the site
    kSilent,          // no reply, or a reply that broke off
    kUnreadable,      // a page that is not the site's result page
};

// Whether a page must carry the result page's marks to be an answer: the
// plain mode and --literal read any page as the site's.
bool recognize_pages(const BatchRun& run) {
    return !run.one_at_a_time() && !run.options().literal;
}

Outcome outcome_of(const lookup::SearchAnswer& got, bool recognize) {
    if (got.url_refused) return Outcome::kFinal;
    if (got.http_status == 0) {
        switch (got.failure) {
            case http::TransferFailure::kCannotConnect:
                return Outcome::kCannotConnect;
            case http::TransferFailure::kTooLarge:
            case http::TransferFailure::kTooManyRedirects:
            case http::TransferFailure::kRedirectElsewhere:
                return Outcome::kFinal;
            default:
                return Outcome::kSilent;
        }
    }
    const bool readable = !recognize || got.page.result_page;
    // An error page that still lists a current edition answers all the same.
    if (got.http_status < 400 || (readable && got.page.current.status == lookup::status_current()))
        return readable ? Outcome::kAnswered : Outcome::kUnreadable;
    if (site_refusal(got.http_status)) return Outcome::kRefused;
    return Outcome::kKeywordFailure;
}

// What the row is told for a search that brought no answer.
LookupFailure failure_of(const lookup::SearchAnswer& got) {
    LookupFailure f;
    if (got.url_refused) {
        f.kind = FailureKind::kNotSent;
    } else if (got.http_status != 0 && got.http_status < 400) {
        f.kind = FailureKind::kUnreadablePage;
    } else if (got.http_status != 0) {
        f.kind = site_refusal(got.http_status) ? FailureKind::kThrottled : FailureKind::kHttpStatus;
        f.http_status = got.http_status;
        if (f.kind == FailureKind::kThrottled) f.wait_seconds = got.retry_after;
    } else {
        switch (got.failure) {
            case http::TransferFailure::kCannotConnect:
                f.kind = FailureKind::kCannotConnect;
                f.host = lookup::search_host();
                break;
            case http::TransferFailure::kIncomplete:
                f.kind = FailureKind::kIncomplete;
                break;
            case http::TransferFailure::kTooLarge:
                f.kind = FailureKind::kTooLarge;
                break;
            case http::TransferFailure::kTooManyRedirects:
                f.kind = FailureKind::kTooManyRedirects;
                break;
            case http::TransferFailure::kRedirectElsewhere:
                f.kind = FailureKind::kRedirectElsewhere;
                break;
            default:
                f.kind = FailureKind::kNoReply;
                break;
        }
    }
    return f;
}

// Why the batch stopped asking the site, as each row left is told.
LookupFailure given_up_failure(const pace::PaceSnapshot& pace) {
    LookupFailure f;
    switch (pace.gave_up) {
        case pace::GiveUpReason::kNone:
            break;
        case pace::GiveUpReason::kRefusedAtSlowest:
            f.kind = FailureKind::kKeptRefusing;
            break;
        case pace::GiveUpReason::kNoAnswer:
            f.kind = FailureKind::kThrottledTooLong;
            break;
        case pace::GiveUpReason::kWaitTooLong:
            f.kind = FailureKind::kWaitTooLong;
            f.wait_seconds = pace.wait_named_seconds;
            break;
        case pace::GiveUpReason::kUnreachable:
            f.kind = FailureKind::kCannotConnect;
            f.host = lookup::search_host();
            break;
        case pace::GiveUpReason::kSilent:
            f.kind = FailureKind::kSilent;
            break;
    }
    return f;
}

// Holds a keyword for the task that asks the site for it, when pages are shared.
class KeywordClaim {
  public:
    KeywordClaim(BatchRun& run, const text::Text& keyword, bool held)
        : run_(run), keyword_(keyword), held_(held) {}
    ~KeywordClaim() {
        if (held_) run_.release_keyword(keyword_);
    }
    KeywordClaim(const KeywordClaim&) = delete;
    KeywordClaim& operator=(const KeywordClaim&) = delete;

  private:
    BatchRun& run_;
    const text::Text& keyword_;
    const bool held_;
};

// A keyword's own failures are tried again after 1 s, 2 s, 4 s ...: short,
// since they tell nothing about the rest of the site.
constexpr std::chrono::milliseconds kKeywordBackOff{1000};

// Asks the site for the keyword until an answer comes, the row's tries are
// used up, the batch gives up on the site, or the run stops (nullopt then).
// Only the whole site's refusals and silence move the batch's pace; a
// keyword's own failures are tried again at its own back-off. In the plain
// mode (no pace) it asks once.
std::optional<lookup::SearchAnswer> ask_site(BatchRun& run, const text::Text& keyword,
                                             int& requests, LookupFailure& gave_up) {
    pace::Pace* const pace = run.pace();
    const pace::Sleep sleep = [&run](std::chrono::milliseconds d) { return run.wait_for_pace(d); };
    const auto give_up = [&] {
        gave_up = given_up_failure(pace->snapshot());
        run.site_given_up(gave_up);
    };
    std::optional<lookup::SearchAnswer> got;
    for (int tries_used = 0;;) {
        if (pace != nullptr && !pace->wait_turn(sleep)) {
            if (!run.stopped()) give_up();
            return got;
        }
        got = lookup::search(keyword, run.options().search_timeout_seconds);
        ++requests;
        if (pace == nullptr) return got;  // the plain mode asks once
        bool counts = true;
        bool own_back_off = false;
        switch (outcome_of(*got, recognize_pages(run))) {
            case Outcome::kAnswered:
                pace->answered();
                return got;
            case Outcome::kFinal:
                return got;
            case Outcome::kUnreadable:
                // A block page or a new layout: asking again soon brings the same.
                pace->answered();
                return got;
            case Outcome::kKeywordFailure:
                own_back_off = true;
                break;
            case Outcome::kRefused: {
                const pace::Refusal r = pace->refused(got->retry_after);
                if (r.gave_up) give_up();
                if (r.gave_up) return got;
                counts = r.counts_against_row;
                break;
            }
            case Outcome::kCannotConnect: {
                const pace::Refusal r = pace->cannot_connect();
                if (r.gave_up) give_up();
                if (r.gave_up) return got;
                counts = r.counts_against_row;
                break;
            }
            case Outcome::kSilent: {
                const pace::Silence s = pace->no_reply(keyword);
                if (s.gave_up) give_up();
                if (s.gave_up) return got;
                counts = s.counts_against_row;
                own_back_off = !s.site_wide;
                break;
            }
        }
        if (counts && ++tries_used > run.options().retries) return got;
        if (own_back_off &&
            !run.wait_for_pace(kKeywordBackOff * (1 << std::min(tries_used - 1, 5))))
            return got;
    }
}

// The page for the keyword: one the run already has, one kept from an earlier
// run while fresh, or the site's answer, asked at the run's pace; nullopt when
// the run stopped before the site was asked.
std::optional<Fetched> page_for(BatchRun& run, const text::Text& keyword, int& requests) {
    // With tries a keyword's answered page serves every row that shares it,
    // and one task at a time asks the site for it; the plain mode asks once
    // for every row.
    const bool share_pages = !run.one_at_a_time();
    bool claimed = false;
    if (share_pages) {
        BatchRun::KeywordTurn turn = run.known_or_claim(keyword);
        if (turn.known) return Fetched{std::move(*turn.known), {}};
        claimed = turn.claimed;
    }
    KeywordClaim claim(run, keyword, claimed);
    if (run.stopped()) return std::nullopt;
    if (share_pages) {
        if (auto kept = stored_answer(run.options(), keyword)) {
            run.remember(keyword, *kept);
            return Fetched{*kept, {}};
        }
    }
    LookupFailure gave_up;
    std::optional<lookup::SearchAnswer> got = ask_site(run, keyword, requests, gave_up);
    if (!got && !gave_up.failed()) return std::nullopt;
    if (!got) {
        got.emplace();  // the site was not asked for this keyword at all
        got->url = lookup::search_url(keyword);
    }
    const bool answered =
        !gave_up.failed() && outcome_of(*got, recognize_pages(run)) == Outcome::kAnswered;
    LookupFailure failure = gave_up.failed() ? gave_up
                            : answered       ? LookupFailure{}
                                             : failure_of(*got);
    Fetched fetched{KnownAnswer{got->url, got->http_status,
                                std::make_shared<const lookup::SearchPage>(std::move(got->page)),
                                unix_now(), false},
                    std::move(failure)};
    if (answered && page_answers(*fetched.answer.page, keyword)) {
        if (share_pages) run.remember(keyword, fetched.answer);
        store_answer(run.options(), keyword, fetched.answer);
    }
    return fetched;
}

void take_edition(RowResult& result, const lookup::LookupResult& edition) {
    result.latest_number = edition.number;
    result.latest_title = edition.title;
    result.details.publish_date = edition.publish_date;
    result.details.publisher = edition.publisher;
}

// Compares an answered check with the previous check of the number (from an
// earlier run) and keeps it.
void note_change(const BatchRun& run, RowResult& result, const text::Text& normalized_number) {
    const auto& store = run.options().store;
    if (!store) return;
    const text::Text& status = status_text(result.status);
    if (auto previous = store->previous_check(normalized_number, run.store_run())) {
        result.details.previous_status = previous->status;
        result.details.previous_latest = previous->latest_number;
        result.details.previous_checked_at = previous->checked_at;
        result.details.change_note = change_note(*previous, status, result.latest_number);
    }
    store->record_check(
        {normalized_number, status, result.latest_number, unix_now(), run.store_run()});
}

// The row as the page answers it: status, latest edition and why it reads 未知.
void read_answer(RowResult& result, const KnownAnswer& answer, const text::Text& normalized_number,
                 const numbers::StandardNumber* typed) {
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
        return;
    }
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

}  // namespace

std::optional<RowResult> check_number(BatchRun& run, const text::Text& keyword,
                                      const text::Text& normalized_number,
                                      const numbers::StandardNumber* typed) {
    if (run.stopped()) return std::nullopt;
    RowResult result;
    const std::optional<Fetched> fetched = page_for(run, keyword, result.details.requests);
    if (!fetched) return std::nullopt;
    const LookupFailure& failure = fetched->failure;
    if (!failure.failed()) {
        read_answer(result, fetched->answer, normalized_number, typed);
        note_change(run, result, normalized_number);
        return result;
    }
    // A failed lookup tells nothing about the standard: it is no check and no
    // change. The row shows the site's last answer, when one is kept, marked
    // as such; the plain mode reads 未知 as it always has.
    const std::optional<KnownAnswer> last =
        run.one_at_a_time() ? std::nullopt : last_answer(run.options(), keyword);
    if (last) {
        read_answer(result, *last, normalized_number, typed);
        text::Text why = failure_text(failure);
        if (const text::Text said = GBK("查询失败："); why.starts_with(said))
            why.erase(0, said.size());
        result.details.reason = text::concat_text(GBK("上次结果（"), local_date(last->asked_at),
                                                  GBK("），本次查询失败："), why);
    } else {
        result.details.http_status = fetched->answer.http_status;
        result.details.url = fetched->answer.url;
        result.details.asked_at = fetched->answer.asked_at;
        result.status = Status::kUnknown;
        result.details.reason = failure_text(failure);
    }
    result.details.failure = failure;
    return result;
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
