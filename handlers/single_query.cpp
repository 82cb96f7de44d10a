#include <memory>

#include "batch/query_report.h"
#include "handlers/serving_wait.h"
#include "handlers/single_query.h"
#include "lookup/normalize.h"
#include "lookup/search.h"

namespace stdcheck {

void run_single_query(Runtime& runtime, EditBox& number_box, EditBox& report_box,
                      const std::function<bool()>& abandon, bool literal) {
    set_control_text(report_box, "\r\n");
    const TypedQuery query = prepare_query(get_control_text(number_box), literal);
    // The URL of this lookup itself: a batch running meanwhile replaces
    // last_search_url with its own rows' URLs.
    // The lookup runs beside the window thread, which keeps serving events;
    // when the caller gives up meanwhile (the window closed), the lookup is
    // left to end unwatched and nothing is written.
    struct Lookup {
        Text keyword;
        lookup::SearchAnswer answer;
    };
    auto job = std::make_shared<Lookup>();
    job->keyword = query.keyword;
    // The lookup holds the site: it may end unwatched after the window.
    if (!run_serving_events(
            runtime.shared_pool(),
            [job, site = runtime.shared_site()] { job->answer = site->search(job->keyword); },
            [&abandon] { return abandon && abandon(); })) {
        return;
    }
    append_edit_text(report_box, report_for(query, job->answer));
}

}  // namespace stdcheck
