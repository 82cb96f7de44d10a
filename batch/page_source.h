// A keyword's search page for one batch run, behind one call: the page the
// run already has, else the store's while fresh, else the site's answer asked
// at the run's pace, one task at a time per keyword. A lookup that brings no
// answer says why, with the site's last kept answer when there is one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "batch/lookup_failure.h"
#include "lookup/detail.h"
#include "lookup/search.h"
#include "lookup/search_page.h"
#include "store/store.h"
#include "text/text.h"

namespace stdcheck {

class BatchRun;

// A page for a keyword, with the request that brought it.
struct KnownAnswer {
    text::Text url;
    int http_status = 0;
    std::shared_ptr<const lookup::SearchPage> page;
    std::int64_t asked_at = 0;  // Unix seconds
    bool from_store = false;
};

// What one call for a keyword's page gives.
struct PageAnswer {
    // The page; when the lookup failed, the request that failed (and an empty page).
    KnownAnswer answer;
    // Why the lookup brought no page; kNone when it did.
    LookupFailure failure;
    // When the lookup failed: the site's latest answer kept in the store,
    // whatever its age (never in the plain mode).
    std::optional<KnownAnswer> last;
    int requests = 0;  // requests this call sent to the site
};

// A standard's detail page, for a row that follows its replacements.
struct DetailAnswer {
    text::Text url;
    int http_status = 0;
    lookup::DetailPage page;  // empty when the request failed
    LookupFailure failure;    // why no page came; kNone when one did
    std::int64_t asked_at = 0;
    bool from_store = false;
    int requests = 0;  // requests this call sent to the site
};

class PageSource {
  public:
    explicit PageSource(BatchRun& run) : run_(run) {}
    PageSource(const PageSource&) = delete;
    PageSource& operator=(const PageSource&) = delete;

    // The page for `keyword`; nullopt when the run stopped before the site
    // was asked. With tries, a keyword's answered page serves every row that
    // shares it; the plain mode asks the site once for every call.
    std::optional<PageAnswer> page(const text::Text& keyword);
    // The detail page at `link` (a result row's), asked once per run whatever
    // came of it: the store's while fresh, else the site's at the run's
    // pace; nullopt when the run stopped first.
    std::optional<DetailAnswer> detail(const text::Text& link);

    // The run stopped: a task waiting for another's page goes on at once.
    void wake_waiters();

  private:
    // What the run has by key (a keyword, a detail URL), and the keys a task
    // is asking the site for now.
    template <typename Answer>
    struct Shared {
        std::map<text::Text, Answer> known;
        std::set<text::Text> asking;
    };
    template <typename Answer>
    struct Turn {
        std::optional<Answer> known;
        bool claimed = false;
    };
    // The run's answer for the key, waiting while another task asks; else
    // `claimed` when this task is to ask (until release), neither when stopped.
    template <typename Answer>
    Turn<Answer> known_or_claim(Shared<Answer>& shared, const text::Text& key);
    template <typename Answer>
    void release(Shared<Answer>& shared, const text::Text& key);
    template <typename Answer>
    void remember(Shared<Answer>& shared, const text::Text& key, const Answer& answer);
    template <typename Answer>
    friend class Claim;

    BatchRun& run_;
    std::mutex mutex_;
    std::condition_variable turn_cv_;
    Shared<KnownAnswer> pages_;     // by keyword
    Shared<DetailAnswer> details_;  // by URL
};

}  // namespace stdcheck
