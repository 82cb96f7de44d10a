#include "batch/page_source.h"

#include <algorithm>
#include <chrono>

#include "batch/batch_run.h"
#include "lookup/normalize.h"
#include "lookup/site_status.h"
#include "lookup/site_text.h"
#include "store/clock.h"

namespace stdcheck {

namespace {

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

// Whether a page must have the result page's shape to be an answer: the
// plain mode and --literal read any page as the site's.
bool recognize_pages(const BatchRun& run) {
    return !run.one_at_a_time() && !run.options().literal;
}

// Whether the store is read: the plain mode asks the site for every row, and
// --literal reports the site's texts as written, which a kept page no longer has.
bool reads_store(const BatchRun& run) {
    return !run.one_at_a_time() && !run.options().literal;
}

// The serial digits a standard number's keyword ends in ("50001" of
// "GBT50001"); "" for a title's words, which come percent-encoded.
std::string_view keyword_serial(const text::Text& keyword) {
    if (keyword.find('%') != text::Text::npos) return {};
    std::size_t digits = keyword.size();
    while (digits > 0 && keyword[digits - 1] >= '0' && keyword[digits - 1] <= '9')
        --digits;
    return std::string_view(keyword).substr(digits);
}

// What a page the site sent is to the search for a keyword.
enum class PageFit {
    kAnswers,        // the keyword's result page
    kAnotherSearch,  // a result page that lists another keyword's standards
    kNotResultPage,  // no result page at all (a block page, another layout, another charset)
};

// The one decision whether a page answers a keyword: it has the result page's
// shape (unless pages are read as they come), and lists the keyword's
// standards (one of its rows' numbers holds the keyword's serial digits; a
// code may have gained /T since) or nothing at all. Another search's page
// (a server that answers a kept connection with the page it sent before) is
// read for the row but never kept for the rest of the run or for later runs.
PageFit page_fit(const lookup::SearchPage& page, const text::Text& keyword, bool recognize) {
    if (recognize && !page.result_page) return PageFit::kNotResultPage;
    const std::string_view serial = keyword_serial(keyword);
    if (page.editions.empty() || serial.empty()) return PageFit::kAnswers;
    for (const lookup::ListedEdition& e : page.editions)
        if (e.normalized_number.find(serial) != text::Text::npos) return PageFit::kAnswers;
    return PageFit::kAnotherSearch;
}

// A request that brought no response: why.
Outcome no_response_outcome(http::TransferFailure failure) {
    switch (failure) {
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

Outcome outcome_of(const lookup::SearchAnswer& got, const text::Text& keyword, bool recognize) {
    if (got.url_refused) return Outcome::kFinal;
    if (got.http_status == 0) return no_response_outcome(got.failure);
    const bool readable = page_fit(got.page, keyword, recognize) != PageFit::kNotResultPage;
    // An error page that still lists a current edition answers all the same.
    if (got.http_status < 400 || (readable && got.page.current.status == lookup::status_current()))
        return readable ? Outcome::kAnswered : Outcome::kUnreadable;
    if (lookup::refused_by_site(got.http_status)) return Outcome::kRefused;
    return Outcome::kKeywordFailure;
}

// A detail page is an answer when it carries the 替代情况 field; a dead link
// (404, 410) stays dead when asked again.
Outcome detail_outcome(const lookup::DetailAnswer& got) {
    if (got.url_refused) return Outcome::kFinal;
    if (got.http_status == 0) return no_response_outcome(got.failure);
    if (got.http_status < 400)
        return got.page.has_replacement_field ? Outcome::kAnswered : Outcome::kUnreadable;
    if (got.http_status == 404 || got.http_status == 410) return Outcome::kFinal;
    if (lookup::refused_by_site(got.http_status)) return Outcome::kRefused;
    return Outcome::kKeywordFailure;
}

// What the row is told for a request whose outcome was no answer.
template <typename Answer>
LookupFailure failure_of(Outcome outcome, const Answer& got, const text::Text& host) {
    LookupFailure f;
    if (got.url_refused) {
        f.kind = FailureKind::kNotSent;
    } else if (outcome == Outcome::kUnreadable) {
        f.kind = FailureKind::kUnreadablePage;
    } else if (got.http_status != 0) {
        f.kind = outcome == Outcome::kRefused ? FailureKind::kThrottled : FailureKind::kHttpStatus;
        f.http_status = got.http_status;
        if (f.kind == FailureKind::kThrottled) f.wait_seconds = got.retry_after;
    } else {
        switch (got.failure) {
            case http::TransferFailure::kCannotConnect:
                f.kind = FailureKind::kCannotConnect;
                f.host = host;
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
LookupFailure given_up_failure(const pace::PaceSnapshot& pace, const text::Text& host) {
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
            f.host = host;
            break;
        case pace::GiveUpReason::kSilent:
            f.kind = FailureKind::kSilent;
            break;
    }
    return f;
}

// A keyword's own failures are tried again after 1 s, 2 s, 4 s ...: short,
// since they tell nothing about the rest of the site.
constexpr std::chrono::milliseconds kKeywordBackOff{1000};

// Asks the site for the keyword until an answer comes, the row's tries are
// used up, the batch gives up on the site, or the run stops (nullopt then).
// Only the whole site's refusals and silence move the batch's pace; a
// keyword's own failures are tried again at its own back-off. In the plain
// mode (no pace) it asks once.
template <typename Answer, typename Request, typename Judge>
std::optional<Answer> ask_site(BatchRun& run, const text::Text& keyword, pace::Channel channel,
                               const Request& request, const Judge& judge, int& requests,
                               LookupFailure& gave_up) {
    pace::Pace* const pace = run.pace();
    const pace::Sleep sleep = [&run](std::chrono::milliseconds d) { return run.wait_for_pace(d); };
    const auto give_up = [&] {
        gave_up = given_up_failure(pace->snapshot(), run.site().host());
        run.site_given_up(gave_up);
    };
    // The run's time is up: no request more, every row left says so.
    const auto out_of_time = [&] {
        gave_up = run.deadline_failure();
        run.site_given_up(gave_up);
    };
    // The detail pages kept quiet: given up alone, the searches go on.
    const auto details_silent = [&] { gave_up.kind = FailureKind::kDetailsSilent; };
    std::optional<Answer> got;
    if (pace != nullptr && channel == pace::Channel::kDetail && pace->silent(channel)) {
        details_silent();
        return got;
    }
    for (int tries_used = 0;;) {
        if (pace != nullptr && run.past_deadline()) {
            out_of_time();
            return got;
        }
        if (pace != nullptr && !pace->wait_turn(sleep)) {
            if (run.past_deadline()) {
                out_of_time();
            } else if (!run.stopped()) {
                give_up();
            }
            return got;
        }
        const auto sent = std::chrono::steady_clock::now();
        const pace::Pace::TimePoint sent_by_pace =
            pace != nullptr ? pace->clock() : pace::Pace::TimePoint{};
        got = request();
        ++requests;
        if (got->http_status != 0 && channel == pace::Channel::kSearch)
            run.note_reply_time(std::chrono::steady_clock::now() - sent);
        if (pace == nullptr) return got;  // the plain mode asks once
        bool counts = true;
        bool own_back_off = false;
        switch (judge(*got)) {
            case Outcome::kAnswered:
                pace->answered(channel);
                return got;
            case Outcome::kFinal:
                return got;
            case Outcome::kUnreadable:
                // A block page or a new layout: asking again soon brings the same.
                pace->answered(channel);
                return got;
            case Outcome::kKeywordFailure:
                own_back_off = true;
                break;
            case Outcome::kRefused: {
                const pace::Refusal r = pace->refused(got->retry_after, channel);
                if (r.gave_up) give_up();
                if (r.gave_up) return got;
                counts = r.counts_against_row;
                break;
            }
            case Outcome::kCannotConnect: {
                const pace::Refusal r = pace->cannot_connect(channel, sent_by_pace);
                if (r.gave_up) give_up();
                if (r.gave_up) return got;
                counts = r.counts_against_row;
                break;
            }
            case Outcome::kSilent: {
                const pace::Silence s = pace->no_reply(keyword, channel, sent_by_pace);
                if (s.channel_silent) {
                    details_silent();
                    return got;
                }
                if (s.gave_up) give_up();
                if (s.gave_up) return got;
                counts = s.counts_against_row;
                own_back_off = !s.site_wide;
                break;
            }
        }
        if (counts && ++tries_used > run.options().retries) return got;
        if (own_back_off &&
            !run.wait_for_pace(kKeywordBackOff * (1 << std::min(tries_used - 1, 5)))) {
            if (run.past_deadline()) out_of_time();
            return got;
        }
    }
}

// A kept detail page as the page it was.
DetailAnswer detail_answer(const store::Detail& kept, bool from_store) {
    DetailAnswer out;
    out.url = kept.url;
    out.http_status = kept.http_status;
    out.asked_at = kept.asked_at;
    out.from_store = from_store;
    out.page.has_replacement_field = true;
    out.page.number = kept.number;
    out.page.implement_date = kept.implement_date;
    out.page.status = kept.status;
    out.page.replacement_text = kept.replacement_text;
    out.page.replacements = lookup::read_replacements(kept.replacement_text);
    return out;
}

// Answers are kept by search URL, host included: the stand-in site of the
// demo, or another --host, never answers for the real site.
text::Text store_key(const BatchRun& run, const text::Text& keyword) {
    return run.site().search_url(keyword);
}

// A kept answer as the page it was.
KnownAnswer known_answer(const store::Answer& kept) {
    auto page = std::make_shared<lookup::SearchPage>();
    page->current.status = lookup::status_not_found();
    page->result_page = true;  // only the site's result pages are kept
    for (const store::PageRow& kept_row : kept.rows) {
        // Answers kept before the site's trailing spaces were taken off still hold them.
        store::PageRow row = kept_row;
        for (text::Text* t : {&row.number, &row.title, &row.publish_date, &row.publisher,
                              &row.implement_date, &row.site_status})
            *t = lookup::shown_site_text(*t);
        lookup::ListedEdition e;
        text::Text number = row.number;
        e.normalized_number = lookup::normalize_number(number);
        e.fields.number = row.number;
        e.fields.title = row.title;
        e.fields.publish_date = row.publish_date;
        e.fields.publisher = row.publisher;
        const bool current = row.status == lookup::status_current();
        if (current) {
            e.fields.status = lookup::status_current();
            if (page->current.status != lookup::status_current()) page->current = e.fields;
        }
        e.status = lookup::site_status_of(row.status);
        e.cells.number = row.number;
        e.cells.title = row.title;
        e.cells.publisher = row.publisher;
        e.cells.implement_date = row.implement_date;
        e.cells.site_status = row.site_status;
        e.cells.detail_link = row.detail_link;
        page->editions.push_back(std::move(e));
    }
    return KnownAnswer{kept.url, kept.http_status, std::move(page), kept.asked_at, true};
}

// The stored answer younger than the run's maximum age, as the page it was.
std::optional<KnownAnswer> fresh_stored_answer(const BatchRun& run, const text::Text& keyword) {
    const BatchOptions& options = run.options();
    if (!reads_store(run) || !options.store || options.max_age.count() <= 0) return std::nullopt;
    const auto kept = options.store->fresh_answer(store_key(run, keyword), store::unix_now(),
                                                  options.max_age.count());
    if (!kept) return std::nullopt;
    return known_answer(*kept);
}

// The latest answer kept for `keyword`, whatever its age: what the site last said.
std::optional<KnownAnswer> latest_stored_answer(const BatchRun& run, const text::Text& keyword) {
    if (!reads_store(run) || !run.options().store) return std::nullopt;
    const auto kept = run.options().store->latest_answer(store_key(run, keyword));
    if (!kept) return std::nullopt;
    return known_answer(*kept);
}

// Keeps an answered lookup's page for later runs.
void store_answer(const BatchRun& run, const text::Text& keyword, const KnownAnswer& answer) {
    if (!run.options().store) return;
    store::Answer kept;
    kept.keyword = store_key(run, keyword);
    kept.asked_at = answer.asked_at;
    kept.http_status = answer.http_status;
    kept.url = answer.url;
    for (const lookup::ListedEdition& e : answer.page->editions) {
        // `status` says whether the site marks the row current (its current
        // cell); the word the row shows is kept as written beside it.
        store::PageRow row{
            e.fields.number, e.fields.title, e.fields.publish_date, e.fields.publisher,
            e.current() ? lookup::status_current() : lookup::site_status_word(e.status)};
        row.implement_date = e.cells.implement_date;
        row.detail_link = e.cells.detail_link;
        row.site_status = e.cells.site_status;
        kept.rows.push_back(std::move(row));
    }
    run.options().store->put_answer(kept);
}

}  // namespace

// Holds a key for the task that asks the site for it, when answers are shared.
template <typename Answer>
class Claim {
  public:
    Claim(PageSource& source, PageSource::Shared<Answer>& shared, const text::Text& key, bool held)
        : source_(source), shared_(shared), key_(key), held_(held) {}
    ~Claim() {
        if (held_) source_.release(shared_, key_);
    }
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

  private:
    PageSource& source_;
    PageSource::Shared<Answer>& shared_;
    const text::Text& key_;
    const bool held_;
};

template <typename Answer>
PageSource::Turn<Answer> PageSource::known_or_claim(Shared<Answer>& shared, const text::Text& key) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (const auto it = shared.known.find(key); it != shared.known.end())
            return {it->second, false};
        if (run_.stopped()) return {};
        if (shared.asking.insert(key).second) return {std::nullopt, true};
        turn_cv_.wait(lock);
    }
}

template <typename Answer>
void PageSource::release(Shared<Answer>& shared, const text::Text& key) {
    {
        std::lock_guard lock(mutex_);
        shared.asking.erase(key);
    }
    turn_cv_.notify_all();
}

template <typename Answer>
void PageSource::remember(Shared<Answer>& shared, const text::Text& key, const Answer& answer) {
    std::lock_guard lock(mutex_);
    shared.known[key] = answer;
}

void PageSource::wake_waiters() {
    // Taken and left so that a waiter between its test and its wait hears it.
    { std::lock_guard lock(mutex_); }
    turn_cv_.notify_all();
}

std::optional<PageAnswer> PageSource::page(const text::Text& keyword) {
    BatchRun& run = run_;
    const bool share_pages = !run.one_at_a_time();
    bool claimed = false;
    if (share_pages) {
        Turn<KnownAnswer> turn = known_or_claim(pages_, keyword);
        if (turn.known) return PageAnswer{std::move(*turn.known), {}, {}, 0};
        claimed = turn.claimed;
    }
    Claim<KnownAnswer> claim(*this, pages_, keyword, claimed);
    if (run.stopped()) return std::nullopt;
    if (auto kept = fresh_stored_answer(run, keyword)) {
        remember(pages_, keyword, *kept);
        return PageAnswer{std::move(*kept), {}, {}, 0};
    }
    int requests = 0;
    LookupFailure gave_up;
    std::optional<lookup::SearchAnswer> got = ask_site<lookup::SearchAnswer>(
        run, keyword, pace::Channel::kSearch,
        [&] { return run.site().search(keyword, run.options().search_timeout_seconds); },
        [&](const lookup::SearchAnswer& a) { return outcome_of(a, keyword, recognize_pages(run)); },
        requests, gave_up);
    if (!got && !gave_up.failed()) return std::nullopt;
    if (!got) {
        got.emplace();  // the site was not asked for this keyword at all
        got->url = run.site().search_url(keyword);
    }
    const Outcome outcome = outcome_of(*got, keyword, recognize_pages(run));
    const bool answered = !gave_up.failed() && outcome == Outcome::kAnswered;
    LookupFailure failure = gave_up.failed() ? gave_up
                            : answered       ? LookupFailure{}
                                             : failure_of(outcome, *got, run.site().host());
    PageAnswer out{KnownAnswer{got->url, got->http_status,
                               std::make_shared<const lookup::SearchPage>(std::move(got->page)),
                               store::unix_now(), false},
                   std::move(failure), std::nullopt, requests};
    if (answered &&
        page_fit(*out.answer.page, keyword, recognize_pages(run)) == PageFit::kAnswers) {
        if (share_pages) remember(pages_, keyword, out.answer);
        store_answer(run, keyword, out.answer);
    }
    // A failed lookup tells nothing about the standard; what the site said
    // last stands beside it. The plain mode reads 未知 as it always has.
    if (out.failure.failed()) out.last = latest_stored_answer(run, keyword);
    return out;
}

std::optional<DetailAnswer> PageSource::detail(const text::Text& link) {
    BatchRun& run = run_;
    const text::Text url = lookup::detail_url(run.site().host(), link);
    Turn<DetailAnswer> turn = known_or_claim(details_, url);
    if (turn.known) {
        turn.known->requests = 0;  // asked by the row that asked first
        return std::move(turn.known);
    }
    if (!turn.claimed) return std::nullopt;  // stopped
    Claim<DetailAnswer> claim(*this, details_, url, true);
    const auto keep = [&](DetailAnswer answer) {
        remember(details_, url, answer);
        return answer;
    };
    const BatchOptions& options = run.options();
    if (reads_store(run) && options.store && options.max_age.count() > 0) {
        if (auto kept =
                options.store->fresh_detail(url, store::unix_now(), options.max_age.count()))
            return keep(detail_answer(*kept, true));
    }
    int requests = 0;
    LookupFailure gave_up;
    std::optional<lookup::DetailAnswer> got = ask_site<lookup::DetailAnswer>(
        run, url, pace::Channel::kDetail,
        [&] {
            return lookup::fetch_detail(run.site().host(), link,
                                        run.options().search_timeout_seconds);
        },
        detail_outcome, requests, gave_up);
    if (!got && !gave_up.failed()) return std::nullopt;
    DetailAnswer out;
    out.url = url;
    out.requests = requests;
    if (gave_up.failed()) {
        out.failure = gave_up;
    } else if (const Outcome outcome = detail_outcome(*got); outcome != Outcome::kAnswered) {
        out.http_status = got->http_status;
        out.failure = failure_of(outcome, *got, run.site().host());
    } else {
        out.http_status = got->http_status;
        out.page = std::move(got->page);
        out.asked_at = store::unix_now();
        if (options.store) {
            options.store->put_detail({url, out.asked_at, out.http_status, out.page.number,
                                       out.page.implement_date, out.page.status,
                                       out.page.replacement_text});
        }
    }
    // A failed detail request is kept for the run too: once per batch.
    return keep(std::move(out));
}

}  // namespace stdcheck
