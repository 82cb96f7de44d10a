/*
 * Converts between the store's kept answers and the search pages the batch reads, and writes the
 * note on what changed since an earlier check. Both readers key the store with store_key and
 * rebuild a page with known_answer; store_answer does the reverse and flattens each listed edition
 * into a row. change_note formats its dates with local_date. When BatchOptions has no store, every
 * read returns nullopt and every write does nothing.
 */
#include "batch/stored_answers.h"

#include <chrono>
#include <ctime>

#include "lookup/normalize.h"
#include "lookup/search.h"
#include "text/gbk.h"

namespace stdcheck {

namespace {

// Answers are kept by search URL, host included: the stand-in site of the
// demo, or another --host, never answers for the real site.
text::Text store_key(const text::Text& keyword) {
    // The key is the whole URL from lookup::search_url, so the same keyword under two hosts gives
    // two separate keys.
    return lookup::search_url(keyword);
}

}  // namespace

std::int64_t unix_now() {
    // Uses the system clock rather than a steady clock, because the value is compared with times
    // kept from earlier runs.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {

// A kept answer as the page it was.
KnownAnswer known_answer(const store::Answer& kept) {
    // The page starts as not found; only a row whose status is 现行 changes that.
    auto page = std::make_shared<lookup::SearchPage>();
    page->current.status = lookup::status_not_found();
    page->result_page = true;  // only the site's result pages are kept
    for (const store::PageRow& row : kept.rows) {
        lookup::ListedEdition e;
        text::Text number = row.number;
        e.normalized_number = lookup::normalize_number(number);
        e.fields.number = row.number;
        e.fields.title = row.title;
        e.fields.publish_date = row.publish_date;
        e.fields.publisher = row.publisher;
        // Only a current row gets fields.status set; any other row keeps its word in e.status
        // alone.
        const bool current = row.status == lookup::status_current();
        if (current) {
            e.fields.status = lookup::status_current();
            // The first current row becomes page->current and later current rows leave it alone:
            // rows [作废, 现行 A, 现行 B] give current = A.
            if (page->current.status != lookup::status_current()) page->current = e.fields;
        }
        e.status = row.status;
        page->editions.push_back(std::move(e));
    }
    return KnownAnswer{kept.url, kept.http_status, std::move(page), kept.asked_at, true};
}

}  // namespace

std::optional<KnownAnswer> stored_answer(const BatchOptions& options, const text::Text& keyword) {
    // A max_age of zero or less turns fresh reads off, but last_answer still returns answers of
    // any age.
    if (!options.store || options.max_age.count() <= 0) return std::nullopt;
    const auto kept =
        options.store->fresh_answer(store_key(keyword), unix_now(), options.max_age.count());
    if (!kept) return std::nullopt;
    return known_answer(*kept);
}

std::optional<KnownAnswer> last_answer(const BatchOptions& options, const text::Text& keyword) {
    if (!options.store) return std::nullopt;
    const auto kept = options.store->latest_answer(store_key(keyword));
    if (!kept) return std::nullopt;
    return known_answer(*kept);
}

void store_answer(const BatchOptions& options, const text::Text& keyword,
                  const KnownAnswer& answer) {
    if (!options.store) return;
    store::Answer kept;
    // Stored under store_key rather than the raw keyword, so that it meets the reads above.
    kept.keyword = store_key(keyword);
    kept.asked_at = answer.asked_at;
    kept.http_status = answer.http_status;
    kept.url = answer.url;
    for (const lookup::ListedEdition& e : answer.page->editions) {
        // A row the site marks current is kept as 现行 whatever word stands in it.
        kept.rows.push_back({e.fields.number, e.fields.title, e.fields.publish_date,
                             e.fields.publisher,
                             e.current() ? lookup::status_current() : e.status});
    }
    options.store->put_answer(kept);
}

text::Text local_date(std::int64_t unix_seconds) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
    return buffer;
}

text::Text change_note(const store::Check& previous, const text::Text& status,
                       const text::Text& latest_number) {
    // A checked_at of 0 means there was no earlier check, so no note is written.
    if (previous.checked_at == 0) return {};
    const text::Text when = local_date(previous.checked_at);
    // A new latest number wins over a status change, and an empty latest_number never counts as
    // new. For example, last 2010 as 现行 and now 2017 gives "新版本 GB/T 50001-2017（上次 … 为现行）".
    if (!latest_number.empty() && latest_number != previous.latest_number) {
        return text::concat_text(GBK("新版本 "), latest_number, GBK("（上次 "), when, GBK(" 为"),
                                 previous.status, GBK("）"));
    }
    // This is reached only when the latest number is unchanged or unknown.
    if (status != previous.status) {
        return text::concat_text(GBK("状态由"), previous.status, GBK("变为"), status,
                                 GBK("（上次 "), when, GBK("）"));
    }
    return {};
}

}  // namespace stdcheck
