#include <memory>

#include "batch/query_report.h"
#include "handlers/serving_wait.h"
#include "handlers/single_query.h"
#include "lookup/normalize.h"
#include "lookup/search.h"

namespace stdcheck {

void run_single_query(EditBox& number_box, EditBox& report_box,
                      const std::function<bool()>& abandon) {
    set_control_text(report_box, "\r\n");
    Text number = get_control_text(number_box);
    const Text keyword = lookup::search_keyword(number);
    // The URL of this lookup itself: a batch running meanwhile replaces
    // last_search_url with its own rows' URLs.
    // The lookup runs beside the window thread, which keeps serving events;
    // when the caller gives up meanwhile (the window closed), the lookup is
    // left to end unwatched and nothing is written.
    struct Lookup {
        Text keyword;
        Text url;
        lookup::LookupResult result;
    };
    auto job = std::make_shared<Lookup>();
    job->keyword = keyword;
    if (!run_serving_events(
            [job] { job->result = lookup::lookup_standard(job->keyword, &job->url); },
            [&abandon] { return abandon && abandon(); })) {
        return;
    }
    append_edit_text(report_box, query_report(number, job->url, job->result));
}

}  // namespace stdcheck
