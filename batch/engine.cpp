#include "batch/engine.h"

#include "batch/answer_note.h"
#include "batch/change_note.h"
#include "batch/classify.h"
#include "batch/replacement_chain.h"
#include "batch/statuses.h"
#include "lookup/normalize.h"
#include "lookup/site_status.h"
#include "store/clock.h"
#include "text/gbk.h"

namespace stdcheck {

namespace {

void take_edition(RowResult& result, const lookup::LookupResult& edition) {
    result.latest_number = edition.number;
    result.latest_title = edition.title;
    result.details.publish_date = edition.publish_date;
    result.details.publisher = edition.publisher;
}

// Compares an answered check with the previous check of the number (from an
// earlier run) and keeps it, with the place the row found the number at.
void note_change(const BatchRun& run, RowResult& result, const text::Text& normalized_number,
                 const text::Utf8Text& place) {
    const auto& store = run.options().store;
    if (!store) return;
    const text::Text& status = status_text(result.status);
    if (const auto kept = store->previous_check(normalized_number, run.store_run())) {
        const PreviousCheck previous = previous_check_of(*kept);
        result.details.previous_status = previous.status;
        result.details.previous_latest = previous.latest_number;
        result.details.previous_checked_at = previous.checked_at;
        result.details.change_note = change_note(previous, result);
    }
    store::Check check{normalized_number, status, result.latest_number, store::unix_now(),
                       run.store_run()};
    check.site_status = result.details.site_status;
    check.note = result.details.reason;
    if (check.note.empty() && !result.details.upcoming_number.empty()) {
        check.note =
            text::concat_text(GBK("即将实施 "), result.details.upcoming_number,
                              result.details.upcoming_date.empty() ? text::Text() : GBK("（"),
                              result.details.upcoming_date,
                              result.details.upcoming_date.empty() ? text::Text() : GBK("）"));
    }
    check.from_store = result.details.from_store;
    check.asked_at = result.details.asked_at;
    check.upcoming_number = result.details.upcoming_number;
    check.upcoming_date = result.details.upcoming_date;
    check.upcoming_known = true;
    check.place = place;
    store->record_check(check);
}

bool listed_as_upcoming(const lookup::ListedEdition& e) {
    return e.status == lookup::SiteStatus::kUpcoming ||
           lookup::site_status_of(e.cells.site_status) == lookup::SiteStatus::kUpcoming;
}

// What the page says beyond the current edition, for a recognized number:
// the typed edition's own word, the revision in force, an edition listed
// as 即将实施 (the typed one: 即将实施; a newer one: told beside 现行).
void read_whole_answer(RowResult& result, const lookup::SearchPage& page,
                       const numbers::StandardNumber& typed, const EditionMatch& match) {
    if (match.current != nullptr) {
        result.details.implement_date = match.current->cells.implement_date;
        if (const auto site = numbers::parse_site_number(match.current->fields.number);
            site && !site->revision.empty())
            result.details.revision = numbers::revision_text(site->revision);
    }
    if (const lookup::ListedEdition* own = typed_edition_row(page, typed))
        result.details.site_status = own->cells.site_status;
    for (const lookup::ListedEdition& e : page.editions) {
        if (!listed_as_upcoming(e)) continue;
        const auto listed = numbers::parse_site_number(e.fields.number);
        if (!listed || !numbers::same_standard(*listed, typed)) continue;
        if (same_dated_edition(*listed, typed)) {
            result.status = Status::kUpcoming;
            result.details.reason.clear();
            result.details.upcoming_number = e.fields.number;
            result.details.upcoming_date = e.cells.implement_date;
        } else if (result.status == Status::kCurrent) {
            result.details.upcoming_number = e.fields.number;
            result.details.upcoming_date = e.cells.implement_date;
        }
    }
}

// The row as the page answers it: status, latest edition and why it reads
// 未知. True when a recognized number's standard has no edition in force on
// the page, so that its replacements may tell.
bool read_answer(RowResult& result, const KnownAnswer& answer, const TypedQuery& query) {
    const lookup::SearchPage& page = *answer.page;
    result.details.http_status = answer.http_status;
    result.details.url = answer.url;
    result.details.asked_at = answer.asked_at;
    result.details.from_store = answer.from_store;
    result.details.edition_status = edition_status(page, query);
    if (!query.typed) {
        // Taken as written: the first edition the site marks current, its
        // texts as the site wrote them when the query is literal.
        const lookup::LookupResult& current = query.literal ? page.written_current : page.current;
        take_edition(result, current);
        result.status = classify(current.number, query.normalized);
        if (result.status == Status::kUnknown) {
            result.details.reason = unknown_reason(answer.http_status, current, query.normalized,
                                                   result.details.edition_status);
        }
        return false;
    }
    const EditionMatch match = read_edition(result, page, *query.typed);
    if (result.status == Status::kUnknown) {
        result.details.reason =
            match.current == nullptr && match.look_alike != nullptr
                ? look_alike_note(*match.look_alike)
                : unknown_reason(answer.http_status,
                                 match.current ? match.current->fields : lookup::LookupResult{},
                                 query.normalized, {});
        if (!result.details.edition_status.empty())
            result.details.reason += GBK("，本版状态：") + result.details.edition_status;
    }
    return match.current == nullptr && result.status == Status::kUnknown;
}

}  // namespace

EditionMatch read_edition(RowResult& result, const lookup::SearchPage& page,
                          const numbers::StandardNumber& typed) {
    const EditionMatch match = match_current_edition(page, typed);
    if (match.current != nullptr) {
        take_edition(result, match.current->fields);
        result.status = classify_edition(typed, match.current->fields.number);
    } else {
        result.status = Status::kUnknown;
    }
    read_whole_answer(result, page, typed, match);
    return match;
}

std::optional<StandardAnswer> check_standard(BatchRun& run, const TypedQuery& query) {
    if (run.stopped()) return std::nullopt;
    const std::optional<PageAnswer> got = run.pages().page(query.keyword);
    if (!got) return std::nullopt;
    StandardAnswer out;
    RowResult& result = out.result;
    result.details.requests = got->requests;
    const LookupFailure& failure = got->failure;
    if (!failure.failed()) {
        out.page = got->answer.page;
        const bool replaced = read_answer(result, got->answer, query);
        // The plain mode reads the one page as it always has.
        if (replaced && !run.one_at_a_time() &&
            !follow_replacements(run, *got->answer.page, *query.typed, result) && run.stopped())
            return std::nullopt;
        // A replacement that could not be followed is no answer, and no change.
        if (!result.details.failure.failed())
            note_change(run, result, query.normalized, query.place);
        return out;
    }
    // A failed lookup tells nothing about the standard: it is no check and no
    // change. The row shows the site's last answer, when one is kept, marked
    // as such.
    if (got->last) {
        out.page = got->last->page;
        read_answer(result, *got->last, query);
        text::Text why = failure_text(failure);
        if (const text::Text said = GBK("查询失败："); why.starts_with(said))
            why.erase(0, said.size());
        result.details.reason =
            text::concat_text(GBK("上次结果（"), store::local_date(got->last->asked_at),
                              GBK("），本次查询失败："), why);
    } else {
        result.details.http_status = got->answer.http_status;
        result.details.url = got->answer.url;
        result.details.asked_at = got->answer.asked_at;
        result.status = Status::kUnknown;
        result.details.reason = failure_text(failure);
    }
    result.details.failure = failure;
    return out;
}

text::Text unknown_reason(int http_status, const lookup::LookupResult& current,
                          const text::Text& normalized_number, const text::Text& edition_status) {
    const bool listed = current.status == lookup::status_current() && !current.number.empty();
    text::Text reason;
    if (http_status == 0) {
        reason = GBK("查询失败：无应答");
    } else if (http_status >= 400 && !listed) {
        // An error page is read only for the current edition it still lists.
        reason = GBK("查询失败：HTTP ") + text::int_to_text(http_status);
    } else if (!listed) {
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

std::shared_ptr<BatchRun> single_run(Runtime& runtime, BatchOptions options) {
    auto run = std::make_shared<BatchRun>(1, std::move(options), 1, runtime.shared_pool(),
                                          runtime.shared_site());
    run->launching_ended(1);
    runtime.runs().add(run, RunRegistry::Counted::kNo);
    return run;
}

std::optional<PageAnswer> title_page(BatchRun& run, const text::Text& words) {
    if (run.stopped()) return std::nullopt;
    return run.pages().page(lookup::title_keyword(words));
}

}  // namespace stdcheck
