/*
 * Walks a standard's replacement statements across the site's pages until it reaches an edition in
 * force, an abolished end, or a limit. follow_replacements alternates two lookups through
 * run.pages(): an edition's detail page, read for its first 被X代替 number, then X's search page,
 * read for X's own row. chain keeps each number in the order met, and seen keeps their normalized
 * forms, so a number met twice ends the walk as a loop. Only an empty start or a stopped run
 * returns false; every other end writes the row's status.
 */
#include "batch/replacement_chain.h"

#include <set>

#include "batch/answer_note.h"
#include "batch/edition_match.h"
#include "lookup/normalize.h"
#include "lookup/site_status.h"
#include "text/gbk.h"

namespace stdcheck {

namespace {

// Where the chain starts: the typed edition's latest revision (what became
// of the edition is told there), else the newest listed edition of the same
// standard; nullptr when the page lists none.
const lookup::ListedEdition* start_edition(const lookup::SearchPage& page,
                                           const numbers::StandardNumber& typed) {
    // One pass keeps two bests: among rows of the typed dated edition, the highest revision year;
    // among other editions of the same standard, the highest full year. The typed edition's row
    // wins whenever it is listed, even when a later edition is also listed.
    const lookup::ListedEdition* newest = nullptr;
    int newest_year = -1;
    const lookup::ListedEdition* typed_row = nullptr;
    int typed_revision = -1;
    for (const lookup::ListedEdition& e : page.editions) {
        const auto listed = numbers::parse_site_number(e.fields.number);
        if (!listed || !numbers::same_standard(*listed, typed)) continue;
        if (same_dated_edition(*listed, typed)) {
            const int revision = text::text_to_int(listed->revision.year);
            if (revision > typed_revision) {
                typed_row = &e;
                typed_revision = revision;
            }
            continue;
        }
        const int year = full_year(listed->year);
        // The comparison is strictly greater, so on equal years the first row listed stays.
        if (year > newest_year) {
            newest = &e;
            newest_year = year;
        }
    }
    return typed_row != nullptr ? typed_row : newest;
}

// `number`'s own row on its search page.
const lookup::ListedEdition* own_row(const lookup::SearchPage& page,
                                     const numbers::StandardNumber& number) {
    for (const lookup::ListedEdition& e : page.editions) {
        const auto listed = numbers::parse_site_number(e.fields.number);
        if (listed && same_dated_edition(*listed, number)) return &e;
    }
    return nullptr;
}

// The first number a "被X代替" statement names.
const text::Text* replaced_by(const lookup::DetailPage& page) {
    // Only the first number of the first 被X代替 statement that names one is followed.
    for (const lookup::Replacement& r : page.replacements)
        if (r.kind == lookup::ReplacementKind::kReplacedBy && !r.numbers.empty())
            return &r.numbers.front();
    return nullptr;
}

void unknown(RowResult& result, text::Text why) {
    result.status = Status::kUnknown;
    result.details.reason = std::move(why);
}

// A page on the way that the site did not give: the row is unanswered, not
// merely unknown.
void unanswered(RowResult& result, text::Text why, const LookupFailure& failure) {
    unknown(result, std::move(why));
    result.details.failure = failure;
}

bool withdrawn_word(const text::Text& word) {
    return lookup::withdrawn(lookup::site_status_of(word));
}

}  // namespace

bool follow_replacements(BatchRun& run, const lookup::SearchPage& page,
                         const numbers::StandardNumber& typed, RowResult& result) {
    const lookup::ListedEdition* at = start_edition(page, typed);
    if (at == nullptr) return false;
    std::vector<text::Text> chain{at->fields.number};
    std::set<text::Text> seen;
    {
        text::Text n = at->fields.number;
        seen.insert(lookup::normalize_number(n));
    }
    // link and word always belong to the edition at the chain's end: its detail link and its
    // search row's status word.
    text::Text link = at->cells.detail_link;
    text::Text word = at->cells.site_status;
    for (int step = 0;; ++step) {
        if (link.empty()) {
            unknown(result, GBK("网站未给出 ") + chain.back() + GBK(" 的详细页"));
            return true;
        }
        const std::optional<DetailAnswer> detail = run.pages().detail(link);
        if (!detail) return false;
        // Requests add up over every page asked on the way, so the row's count covers the whole
        // chain.
        result.details.requests += detail->requests;
        if (detail->failure.failed()) {
            unanswered(result,
                       text::concat_text(GBK("无法打开 "), chain.back(), GBK(" 的详细页："),
                                         failure_text(detail->failure)),
                       detail->failure);
            return true;
        }
        // Each partial replacement met is kept, and a later one overwrites an earlier one.
        for (const lookup::Replacement& r : detail->page.replacements)
            if (r.kind == lookup::ReplacementKind::kPartial)
                result.details.partial_replacement = r.statement;
        const text::Text* next = replaced_by(detail->page);
        if (next == nullptr) {
            // Abolished only when the search row's word or the detail page's status says
            // withdrawn. replaced_by holds the chain only past the start: A then abolished B gives
            // [A, B], while A alone gives none.
            if (withdrawn_word(word) || withdrawn_word(detail->page.status)) {
                result.status = Status::kAbolished;
                result.details.reason.clear();
                result.details.replaced_by = chain.size() > 1 ? chain : std::vector<text::Text>{};
            } else {
                unknown(result, GBK("网站未列出现行版本"));
            }
            return true;
        }
        text::Text normalized = *next;
        lookup::normalize_number(normalized);
        // Pushed before the checks so their messages show it: A, B, then A again reads as the
        // chain A, B, A.
        chain.push_back(*next);
        if (!seen.insert(normalized).second) {
            unknown(result, GBK("替代关系循环：") + replacement_chain(chain));
            return true;
        }
        // At step 4 the fifth replacement named ends the walk before its page is asked, so at most
        // four replacements' search pages are asked.
        if (step + 1 >= kMostReplacementSteps) {
            unknown(result, GBK("替代关系过长：") + replacement_chain(chain));
            return true;
        }
        const auto number = numbers::parse_site_number(*next);
        if (!number) {
            unknown(result, GBK("无法读出替代标准编号 ") + *next);
            return true;
        }
        const std::optional<PageAnswer> got = run.pages().page(numbers::search_keyword_of(*number));
        if (!got) return false;
        result.details.requests += got->requests;
        if (got->failure.failed()) {
            unanswered(result,
                       text::concat_text(GBK("无法查询替代标准 "), *next, GBK("："),
                                         failure_text(got->failure)),
                       got->failure);
            return true;
        }
        // Only X's own dated edition counts, not another edition listed on its page.
        const lookup::ListedEdition* row = own_row(*got->answer.page, *number);
        if (row == nullptr) {
            unknown(result, GBK("网站未列出替代标准 ") + *next);
            return true;
        }
        if (row->current()) {
            result.status = Status::kNewer;
            result.details.reason.clear();
            result.latest_number = row->fields.number;
            result.latest_title = row->fields.title;
            result.details.publish_date = row->fields.publish_date;
            result.details.publisher = row->fields.publisher;
            result.details.implement_date = row->cells.implement_date;
            result.details.replaced_by = chain;
            return true;
        }
        // X is not in force, so its detail page and status word are read next time round.
        link = row->cells.detail_link;
        word = row->cells.site_status;
    }
}

}  // namespace stdcheck
