#include "cli/batch_command.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "batch/batch.h"
#include "batch/change_note.h"
#include "batch/progress_text.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/standard_output.h"
#include "export/export.h"
#include "export/report_writer.h"
#include "files/atomic_file.h"
#include "files/files.h"
#include "lists/list_file.h"
#include "lists/listed_numbers.h"
#include "store/clock.h"
#include "text/codepage.h"
#include "text/escape.h"
#include "text/one_line.h"

namespace stdcheck {

namespace {

// The signal that stopped the batch; 0 while none has.
std::atomic<int> stopped_by{0};
// Set by the watcher, taken by the batch's own thread: the stop runs there,
// where the pool and the runs belong.
std::atomic<bool> stop_asked{false};

// How often the progress line on a terminal is redrawn.
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

void show_progress(const BatchProgress& progress) {
    // Clears to the end of the line: the line can get shorter.
    const std::string line = text::gbk_to_utf8(progress_line(progress));
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
}

// The plain pump, with the batch thread's own events to serve: a Ctrl+C, and
// the progress line while it is wanted. The pool serves it while it launches
// and waits, so the line moves from the first row on, at any speed.
class InterruptiblePump final : public pool::PlainEventPump {
  public:
    void serve_pending() override {
        if (runtime_ == nullptr) return;
        if (stop_asked.exchange(false)) stop_batches(*runtime_);
        if (progress_ && std::chrono::steady_clock::now() - last_shown_ >= kProgressInterval) {
            show_progress(runtime_->runs().progress());
            last_shown_ = std::chrono::steady_clock::now();
        }
    }
    void wait(std::chrono::microseconds longest) override {
        serve_pending();
        PlainEventPump::wait(std::min(longest, std::chrono::microseconds(kProgressInterval)));
        serve_pending();
    }
    // Only the batch's own thread calls these and serves the pump: the
    // runtime whose runs it stops and shows, while the pool waits with it.
    void serve(Runtime* runtime) { runtime_ = runtime; }
    void show_progress_while_running(bool on) { progress_ = on; }

  private:
    Runtime* runtime_ = nullptr;
    bool progress_ = false;
    std::chrono::steady_clock::time_point last_shown_{};
};

InterruptiblePump& interruptible_pump() {
    static auto* const pump = new InterruptiblePump;  // tasks may wake it up to the end
    return *pump;
}

// --literal writes the list's cells as they came, formula or not.
TsvCells tsv_cells(const BatchCommand& command) {
    return command.options.literal ? TsvCells::kAsWritten : TsvCells::kSpreadsheetText;
}

// Writes the list where the command says; "" or why it could not.
std::string write_output(const BatchCommand& command, const std::vector<Row>& rows) {
    if (command.annotate) {
        const RegisterWritten written =
            write_register(command.register_source, rows, command.output, command.comment_all);
        if (written.ok() && !written.note.empty())
            std::fprintf(stderr, "stdcheck: %s\n", written.note.c_str());
        return written.error;
    }
    const TsvCells cells = tsv_cells(command);
    if (!command.output.empty()) return export_rows(rows, command.format, command.output, cells);
    std::ostringstream out;
    write_rows(out, command.format, rows, cells);
    std::string bytes = std::move(out).str();
    if (command.format == ExportFormat::kCsv && ::isatty(STDOUT_FILENO) != 0) {
        // CSV has no escapes of its own: on a terminal the site's control
        // characters are written out; into a pipe or a file they stay text.
        bytes = text::escape_terminal(bytes);
    }
    if (std::string why = write_standard_output(bytes); !why.empty()) return why;
    return close_standard_output();
}

}  // namespace

int prepare_batch_command(BatchCommand& command, const pool::ThreadStarter& starter) {
    for (std::size_t i = 0; i < command.reports.size(); ++i) {
        const std::string& report = command.reports[i];
        const auto same = [&report](const std::string& other) {
            return report == other || same_file(report, other);
        };
        const bool another_report =
            std::any_of(command.reports.begin() + i + 1, command.reports.end(), same);
        if ((command.file != "-" && same_file(command.file, report)) ||
            (!command.output.empty() && same(command.output)) || another_report) {
            std::fprintf(stderr, "stdcheck: %s\n",
                         text::one_line("--report " + report +
                                        " 与要读的清单、--output 或另一个 --report 是同一个"
                                        "文件，会覆盖它；请换一个文件名")
                             .c_str());
            return kExitUsage;
        }
    }
    if (!command.annotate && command.file != "-" && same_file(command.file, command.output)) {
        // The export's columns would take the place of the list's own.
        std::fprintf(stderr, "stdcheck: %s\n",
                     text::one_line("--output " + command.output +
                                    " 就是要读的清单，导出会覆盖它、清单自己的列会丢失；"
                                    "要把结果加进清单请用 --annotate")
                         .c_str());
        return kExitUsage;
    }
    // Read once, before anything runs: a pipe or a FIFO can be read only once.
    std::string bytes;
    ListRead read =
        read_list_file(command.file, command.annotate ? &bytes : nullptr, command.sheets);
    if (!read.ok()) {
        std::fprintf(stderr, "stdcheck: %s\n", describe(read, command.file).c_str());
        return kExitUsage;
    }
    if (command.annotate) {
        command.register_source = register_source(command.file, std::move(bytes), read);
        // A table the results cannot go back into is told now, not after the batch.
        if (const std::string why = check_register(command.register_source); !why.empty()) {
            std::fprintf(stderr, "stdcheck: %s\n", why.c_str());
            return kExitUsage;
        }
    }
    const ListedNumbers listed = listed_numbers(read, command.options.literal);
    if (listed.too_many) {
        std::fprintf(stderr, "stdcheck: %s\n", describe_too_many(listed, command.file).c_str());
        return kExitUsage;
    }
    for (const ListedNumber& n : listed.rows) {
        command.numbers.push_back(n.number);
        command.sources.push_back(
            {n.source, text::Utf8Text(n.place), n.sheet_row, text::Utf8Text(n.sheet)});
    }
    if (!holds_numbers(command.numbers)) {
        // Nothing to check, and nothing written: an earlier --output file stays.
        std::fprintf(stderr, "stdcheck: %s\n", describe_no_numbers(command.file).c_str());
        return kExitUsage;
    }
    if (const std::string left_out = describe_left_out(read, listed); !left_out.empty())
        std::fprintf(stderr, "stdcheck: %s\n", left_out.c_str());
    // A place that cannot take a file is told before the batch runs, not
    // after; the trial file goes with `trial`.
    std::vector<const std::string*> places = {&command.output};
    for (const std::string& report : command.reports)
        places.push_back(&report);
    for (const std::string* path : places) {
        if (path->empty()) continue;
        AtomicFile trial(*path);
        if (const std::string why = trial.open(); !why.empty()) {
            std::fprintf(stderr, "stdcheck: %s\n", why.c_str());
            return kExitUsage;
        }
    }
    InterruptiblePump& pump = interruptible_pump();  // made before the watcher reads it
    watch_interrupts(
        [&pump](int signal) {
            stopped_by = signal;
            stop_asked = true;
            pump.wake();
        },
        starter);
    return 0;
}

namespace {

// What the report says of the run besides its rows.
ReportFacts report_facts(const Runtime& runtime, const BatchCommand& command,
                         std::int64_t checked_at) {
    ReportFacts facts;
    facts.list_name = command.file == "-" ? std::string("标准输入")
                                          : std::filesystem::path(command.file).filename().string();
    facts.checked_at = checked_at;
    facts.host = text::gbk_to_utf8(runtime.site().host());
    return facts;
}

}  // namespace

int run_batch_command(Runtime& runtime, const BatchCommand& command) {
    const std::int64_t started_at = store::unix_now();
    pool::WorkerPool& pool = runtime.pool();
    interruptible_pump().serve(&runtime);
    pool.set_event_pump(&interruptible_pump());
    auto list = std::make_shared<MemoryList>();
    fill_list(*list, command.numbers, command.sources);

    const bool progress = ::isatty(STDERR_FILENO) != 0;
    interruptible_pump().show_progress_while_running(progress);
    std::shared_ptr<BatchRun> run;
    if (stopped_by == 0) run = check_all_rows(runtime, list, command.speed, command.options);
    // The handler returns with up to speed - 1 rows still in progress.
    while (pool.running_count > 0)
        pool.event_pump().wait(std::chrono::milliseconds(100));
    interruptible_pump().show_progress_while_running(false);
    pool.set_event_pump(nullptr);
    interruptible_pump().serve(nullptr);
    const std::vector<Row> rows = list->snapshot();
    // What the run kept is in the file before anything else reads it.
    if (command.options.store) command.options.store->flush();
    if (progress) {
        show_progress(list_progress(rows));
        std::fputc('\n', stderr);
    }
    // Why rows went unanswered: said whether or not stderr is a terminal.
    for (const std::string& line : unanswered_lines(rows))
        std::fprintf(stderr, "stdcheck: %s\n", line.c_str());
    if (const std::string slow = run ? slow_site_line(run->reply_times()) : std::string();
        !slow.empty())
        std::fprintf(stderr, "stdcheck: %s\n", slow.c_str());
    if (const int changed = changed_row_count(rows); changed > 0)
        std::fprintf(stderr, "%s %d\n", kChangedRowsLabel, changed);
    if (command.options.store) {
        // A store that failed during the run said so once; the rows stand.
        if (const std::string why = command.options.store->take_message(); !why.empty())
            std::fprintf(stderr, "stdcheck: %s\n", why.c_str());
    }
    bool written = true;
    if (const std::string why = write_output(command, rows); !why.empty()) {
        written = false;
        if (command.output.empty()) {
            std::fprintf(stderr, "stdcheck: %s\n", why.c_str());
        } else {
            // The checked list is not lost: it goes to standard output instead.
            std::fprintf(stderr, "stdcheck: %s；清单改写到标准输出\n", why.c_str());
            std::ostringstream tsv;
            write_tsv(tsv, rows, tsv_cells(command));
            if (const std::string lost = write_standard_output(tsv.str()); !lost.empty())
                std::fprintf(stderr, "stdcheck: %s\n", lost.c_str());
        }
    }
    // Written whatever became of the list: each report stands on its own.
    for (const std::string& report : command.reports) {
        if (const std::string why =
                write_report_file(rows, report_facts(runtime, command, started_at), report);
            !why.empty()) {
            std::fprintf(stderr, "stdcheck: %s\n", why.c_str());
            written = false;
        }
    }
    // Decided once everything is written: a signal from here on changes nothing.
    const int code =
        written ? batch_exit_code(rows, stopped_by, command.fail_on) : kExitWriteFailed;
    decide_exit_code(code);
    // Told once everything is written, so that what it names is there: the
    // report when there is one.
    notify_attention(command.notify, rows,
                     !command.reports.empty() ? command.reports.front()
                     : command.output.empty() ? command.file
                                              : command.output);
    return code;
}

}  // namespace stdcheck
