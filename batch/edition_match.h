// Which edition on a result page answers a typed standard number: the first
// the site marks current whose standard is the typed one, never a look-alike
// that the site happens to list first.
#pragma once

#include <optional>

#include "batch/statuses.h"
#include "lookup/search_page.h"
#include "numbers/standard_number.h"
#include "text/utf8_text.h"

namespace stdcheck {

struct EditionMatch {
    // The current edition of the typed standard; nullptr when the page lists none.
    const lookup::ListedEdition* current = nullptr;
    // The first edition the site marks current, when it is another standard's.
    const lookup::ListedEdition* look_alike = nullptr;
};

EditionMatch match_current_edition(const lookup::SearchPage& page,
                                   const numbers::StandardNumber& typed);

// The typed edition's own row on the page, whatever revision the site writes
// beside its number: of the rows of the same dated edition, the typed
// revision's when one is typed and listed, else the one the site marks
// current, else the one written as typed (no revision), else its latest
// revision's; nullptr when the page lists none.
const lookup::ListedEdition* typed_edition_row(const lookup::SearchPage& page,
                                               const numbers::StandardNumber& typed);

// "网站所列现行标准为 JGJ 33-2012，非所查标准" (GBK): why a row or a query
// that found only a look-alike reads 未知.
text::Text look_alike_note(const lookup::ListedEdition& look_alike);

// The typed edition against the current one of the same standard: 现行 for
// the same year (or no year typed), 有新标准 for a later current year, else
// 未知. A two-digit year is of the 1900s (GBJ 16-87).
Status classify_edition(const numbers::StandardNumber& typed, const text::Text& current_number);

// An edition's year as a number: two-digit years are the old numbers' (GBJ
// 16-87, of 1987).
int full_year(const text::Text& year);

// The same standard and the same dated edition, a two-digit year read as of
// the 1900s ("GB 50045-95" and "GB 50045-1995"), whatever revision either names.
bool same_dated_edition(const numbers::StandardNumber& a, const numbers::StandardNumber& b);

// The typed number as the batch reads it from a row's number column: the one
// standard number the text holds; nullopt for none, several, or one whose
// year stands behind a character that could not be read.
std::optional<numbers::StandardNumber> typed_number(const text::Text& cell);

// A typed number or a row's number column, ready to look up: the standard number recognized in
// it (unless `literal`), its keyword and its normalized form.
struct TypedQuery {
    std::optional<numbers::StandardNumber> typed;
    text::Text keyword;
    text::Text normalized;
    bool literal = false;  // taken as written: its report keeps the site's words as written
    // Where a list's row found the number ("第12行"), kept with its check so
    // that a standard's history names the places a run checked it at; "" for none.
    text::Utf8Text place{};
};
TypedQuery prepare_query(const text::Text& typed_text, bool literal);

// 本版状态: the site's word for the typed edition (现行, 被代替, 作废 ...); ""
// when the page does not list it. A number taken as written is looked for
// by its normalized form, byte for byte.
text::Text edition_status(const lookup::SearchPage& page, const TypedQuery& query);

}  // namespace stdcheck
