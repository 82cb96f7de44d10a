#include "handlers/single_query.h"

#include <memory>

#include "batch/engine.h"
#include "batch/query_report.h"
#include "handlers/serving_wait.h"

namespace stdcheck {

void run_single_query(Runtime& runtime, EditBox& number_box, EditBox& report_box,
                      const std::function<bool()>& abandon, bool literal, const TitleChoice& choose,
                      const BatchOptions& options) {
    set_control_text(report_box, "\r\n");
    const Text typed = get_control_text(number_box);
    // The query is a run of one row of the engine the batch uses: the store,
    // the tries and the pace, the detail pages and the replacements, on a
    // thread beside the window's, which keeps serving events. When the
    // caller gives up meanwhile (the window closed), the run is left to end
    // unwatched (it holds the pool, the site and the store it uses) and
    // nothing is written.
    BatchOptions run_options = options;
    run_options.literal = literal;
    const std::shared_ptr<BatchRun> run = single_run(runtime, std::move(run_options));
    auto outcome = std::make_shared<QueryOutcome>();
    if (!run_serving_events(
            runtime.shared_pool(),
            [run, outcome, typed, literal] {
                *outcome = answer_query(*run, typed, literal);
                run->task_ended();
            },
            [&abandon] { return abandon && abandon(); })) {
        return;
    }
    if (outcome->stopped) return;
    append_edit_text(report_box, outcome->report);
    if (!outcome->title || !choose || outcome->matches.empty()) return;
    const std::optional<std::size_t> chosen = choose(outcome->matches);
    if (!chosen || *chosen >= outcome->matches.size() || (abandon && abandon())) return;
    // The chosen standard is checked as if typed; a number the site wrote so
    // that it reads as no number is not searched as a title again.
    set_control_text(number_box, outcome->matches[*chosen].number);
    run_single_query(runtime, number_box, report_box, abandon, literal, {}, options);
}

}  // namespace stdcheck
