/*
 * Matches a typed standard number against the editions listed on a result page. prepare_query
 * turns the typed text into an optional parsed number, a search keyword and a normalized key. The
 * page readers then use these, comparing standards through same_standard and dated editions
 * through full_year, so a two-digit year meets its four-digit form. classify_edition turns the
 * current edition's number into the row's status.
 */
#include "batch/edition_match.h"

#include "lookup/normalize.h"
#include "numbers/recognize.h"
#include "text/gbk.h"

namespace stdcheck {

int full_year(const text::Text& year) {
    const int y = text::text_to_int(year);
    // "87" reads as 1987, and a year of any other length is taken as written, so "2014" stays
    // 2014.
    return year.size() == 2 ? 1900 + y : y;
}

EditionMatch match_current_edition(const lookup::SearchPage& page,
                                   const numbers::StandardNumber& typed) {
    EditionMatch match;
    for (const lookup::ListedEdition& e : page.editions) {
        // Only editions the site marks current count, and the first whose standard equals the
        // typed one wins. look_alike keeps the first current edition seen before that one, so both
        // may be set.
        if (!e.current()) continue;
        const auto listed = numbers::parse_site_number(e.fields.number);
        if (listed && numbers::same_standard(*listed, typed)) {
            match.current = &e;
            return match;
        }
        if (match.look_alike == nullptr) match.look_alike = &e;
    }
    return match;
}

Status classify_edition(const numbers::StandardNumber& typed, const text::Text& current_number) {
    const auto current = numbers::parse_site_number(current_number);
    if (!current) return Status::kUnknown;
    // When no year is typed, whatever edition is current is accepted. A current number without a
    // year cannot be compared, so it reads 未知.
    if (typed.year.empty()) return Status::kCurrent;
    if (current->year.empty()) return Status::kUnknown;
    if (full_year(current->year) == full_year(typed.year)) {
        // The same edition: an older revision typed is not the text in force.
        const bool older_revision =
            !typed.revision.empty() && !current->revision.empty() &&
            text::text_to_int(typed.revision.year) < text::text_to_int(current->revision.year);
        return older_revision ? Status::kNewer : Status::kCurrent;
    }
    // Typed "GB 50045-95" against current "GB 50045-2005": 1995 < 2005 gives 有新标准. A typed year
    // later than the current one gives 未知.
    return full_year(current->year) > full_year(typed.year) ? Status::kNewer : Status::kUnknown;
}

bool same_dated_edition(const numbers::StandardNumber& a, const numbers::StandardNumber& b) {
    return numbers::same_standard(a, b) && !a.year.empty() && !b.year.empty() &&
           full_year(a.year) == full_year(b.year);
}

std::optional<numbers::StandardNumber> typed_number(const text::Text& cell) {
    if (auto one = numbers::parse_standard_number(cell)) return one;
    auto found = numbers::recognize(cell);
    // A number whose year could not be read is never taken for an undated one.
    if (found.size() == 1 && found.front().cut_by.empty()) return std::move(found.front());
    return std::nullopt;
}

TypedQuery prepare_query(const text::Text& typed_text, bool literal) {
    TypedQuery q;
    q.literal = literal;
    if (!literal) q.typed = typed_number(typed_text);
    text::Text number = q.typed ? q.typed->text : typed_text;
    q.keyword = q.typed ? numbers::search_keyword_of(*q.typed) : lookup::search_keyword(number);
    // Only a recognized number is normalized. Literal or unrecognized text becomes the key exactly
    // as typed.
    if (q.typed) lookup::normalize_number(number);
    q.normalized = std::move(number);
    return q;
}

const lookup::ListedEdition* typed_edition_row(const lookup::SearchPage& page,
                                               const numbers::StandardNumber& typed) {
    const lookup::ListedEdition* current = nullptr;
    const lookup::ListedEdition* as_typed = nullptr;
    const lookup::ListedEdition* latest = nullptr;
    int latest_revision = -1;
    for (const lookup::ListedEdition& e : page.editions) {
        const auto listed = numbers::parse_site_number(e.fields.number);
        if (!listed || !same_dated_edition(*listed, typed)) continue;
        const bool typed_revision = listed->revision.year == typed.revision.year;
        // A typed revision that the page lists ends the search at once. Otherwise the loop gathers
        // the fallbacks, each keeping its first row, and tracks the latest by revision year, where
        // ties keep the earlier row.
        if (!typed.revision.empty() && typed_revision) return &e;
        if (e.current() && current == nullptr) current = &e;
        if (typed_revision && as_typed == nullptr) as_typed = &e;
        const int revision = text::text_to_int(listed->revision.year);
        if (revision > latest_revision) {
            latest = &e;
            latest_revision = revision;
        }
    }
    return current != nullptr ? current : as_typed != nullptr ? as_typed : latest;
}

text::Text edition_status(const lookup::SearchPage& page, const TypedQuery& query) {
    if (query.typed) {
        const lookup::ListedEdition* row = typed_edition_row(page, *query.typed);
        return row != nullptr ? lookup::site_status_word(row->status) : text::Text();
    }
    // Without a parsed number, the first row whose normalized number equals the key byte for byte
    // gives the word.
    for (const lookup::ListedEdition& e : page.editions)
        if (e.normalized_number == query.normalized) return lookup::site_status_word(e.status);
    return {};
}

text::Text look_alike_note(const lookup::ListedEdition& look_alike) {
    return text::concat_text(GBK("网站所列现行标准为 "), look_alike.fields.number,
                             GBK("，非所查标准"));
}

}  // namespace stdcheck
