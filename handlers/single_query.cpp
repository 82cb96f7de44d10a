#include <memory>

#include "batch/query_report.h"
#include "batch/title_search.h"
#include "handlers/serving_wait.h"
#include "handlers/single_query.h"
#include "lookup/normalize.h"
#include "lookup/search.h"

namespace stdcheck {

void run_single_query(Runtime& runtime, EditBox& number_box, EditBox& report_box,
                      const std::function<bool()>& abandon, bool literal,
                      const TitleChoice& choose) {
    set_control_text(report_box, "\r\n");
    const Text typed = get_control_text(number_box);
    const TypedQuery query = prepare_query(typed, literal);
    const std::optional<Text> title = literal ? std::nullopt : title_words(typed);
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
    job->keyword = title ? lookup::title_keyword(*title) : query.keyword;
    // The lookup holds the site: it may end unwatched after the window.
    if (!run_serving_events(
            runtime.shared_pool(),
            [job, site = runtime.shared_site()] { job->answer = site->search(job->keyword); },
            [&abandon] { return abandon && abandon(); })) {
        return;
    }
    if (!title) {
        append_edit_text(report_box, report_for(query, job->answer));
        return;
    }
    append_edit_text(report_box, title_report(*title, job->answer));
    if (!choose || title_search_failed(job->answer)) return;
    const std::vector<TitleMatch> matches = title_matches(job->answer.page);
    if (matches.empty()) return;
    const std::optional<std::size_t> chosen = choose(matches);
    if (!chosen || *chosen >= matches.size() || (abandon && abandon())) return;
    // The chosen standard is checked as if typed; a number the site wrote so
    // that it reads as no number is not searched as a title again.
    set_control_text(number_box, matches[*chosen].number);
    run_single_query(runtime, number_box, report_box, abandon, literal);
}

}  // namespace stdcheck
