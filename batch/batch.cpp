#include "batch/batch.h"

#include <algorithm>

#include "batch/columns.h"
#include "batch/edition_match.h"
#include "batch/engine.h"
#include "batch/list_lock.h"

namespace stdcheck {

namespace {

// Runs a batch run of `count` rows on the program's pool and site:
// `task(run, index)` for indexes 1..count, at most `speed` in flight, then
// marks the launching over. With no thread to be had and no task in flight the pool runs a task on
// this thread; it can: each task leaves list_lock before it reports done, so no one holds it then,
// and the lists answer calls from their own thread directly.
std::shared_ptr<BatchRun> run_tasks(Runtime& runtime, std::int32_t count, BatchOptions options,
                                    int speed, std::function<void(BatchRun&, int)> task) {
    const auto run = std::make_shared<BatchRun>(count, std::move(options), clamp_speed(speed),
                                                runtime.shared_pool(), runtime.shared_site());
    runtime.runs().add(run);
    std::int32_t launched = 0;
    runtime.pool().start(
        [run, task](std::int32_t index) {
            task(*run, index);
            run->task_ended();
            run->pool().task_done();
        },
        run->speed(), count, &launched);
    run->launching_ended(launched);
    return run;
}

// Checks the row with identity `id`, found at `row` when its number was read,
// and writes its result to that row wherever it stands by then.
void check_identified_row(BatchRun& run, BatchList& list, RowId id, int row, text::Text number) {
    if (id != 0 && !run.stopped()) {
        list.ensure_visible(row);
        // A row holds the standard number recognized in its line; one that
        // holds none, or a literal run, is looked up as written.
        TypedQuery query = prepare_query(number, run.options().literal);
        query.place = list.place_of(id, row);
        if (run.one_at_a_time()) {
            // The plain mode: the lookup and the row's writes under list_lock,
            // so lookups never overlap.
            ListLockGuard lock;
            if (const auto answer = check_standard(run, query)) {
                if (list.set_result_of(id, row, answer->result))
                    run.row_written(answer->result.status);
            }
        } else if (const auto answer = check_standard(run, query)) {
            // Lookups go on side by side; a row's writes are one unit.
            ListLockGuard lock;
            if (list.set_result_of(id, row, answer->result)) run.row_written(answer->result.status);
        }
    }
}

}  // namespace

int clamp_speed(std::int64_t speed) {
    return static_cast<int>(std::clamp<std::int64_t>(speed, 1, kMaxSpeed));
}

void fill_list(BatchList& list, const std::vector<text::Text>& numbers,
               const std::vector<RowSource>& sources) {
    list.clear();
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int row = list.add_row(text::int_to_text(static_cast<std::int32_t>(i + 1)));
        list.set_cell(row, kColumnNumber, numbers[i]);
        if (i < sources.size()) list.set_source(row, sources[i]);
    }
}

std::shared_ptr<BatchRun> check_all_rows(Runtime& runtime, const std::shared_ptr<BatchList>& list,
                                         int speed, BatchOptions options) {
    const int count = list->row_count();
    return run_tasks(runtime, count, std::move(options), speed,
                     [list](BatchRun& run, int index) { check_row(run, *list, index); });
}

void check_row(BatchRun& run, BatchList& list, int index) {
    const int row = index - 1;
    // The row's identity comes with its number, and the result goes to that
    // row wherever it stands by then: an import or a filter meanwhile can move
    // or remove rows, and no row may show another row's result.
    auto [id, number] = list.read_row(row, kColumnNumber);
    check_identified_row(run, list, id, row, std::move(number));
}

void check_rows(Runtime& runtime, const std::shared_ptr<BatchList>& list,
                std::vector<std::pair<int, RowId>> targets, int speed, BatchOptions options) {
    auto chosen = std::make_shared<const std::vector<std::pair<int, RowId>>>(std::move(targets));
    const int count = static_cast<int>(chosen->size());
    run_tasks(runtime, count, std::move(options), speed, [list, chosen](BatchRun& run, int index) {
        const auto [hint, id] = (*chosen)[static_cast<std::size_t>(index - 1)];
        auto [row, number] = list->locate_row(id, hint, kColumnNumber);
        check_identified_row(run, *list, row < 0 ? 0 : id, row, std::move(number));
    });
}

void stop_batches(Runtime& runtime) {
    runtime.pool().stop();
    // A stopped batch is not paused: the next press of 暂停 pauses.
    runtime.pool().resume();
    for (const auto& run : runtime.runs().active())
        run->stop();
}

void pause_batches(Runtime& runtime) {
    runtime.pool().pause();
}

void resume_batches(Runtime& runtime) {
    runtime.pool().resume();
}

}  // namespace stdcheck
