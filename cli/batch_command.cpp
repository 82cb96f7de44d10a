#include "cli/batch_command.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

#include "batch/batch.h"
#include "batch/progress_text.h"
#include "cli/interrupt.h"
#include "cli/terminal_text.h"
#include "export/export.h"
#include "files/atomic_file.h"
#include "lists/list_file.h"
#include "pool/worker_pool.h"
#include "text/codepage.h"

namespace stdcheck {

namespace {

std::atomic<bool> interrupted{false};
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
        if (stop_asked.exchange(false)) stop_batches();
        if (progress_ && std::chrono::steady_clock::now() - last_shown_ >= kProgressInterval) {
            show_progress(runs_progress());
            last_shown_ = std::chrono::steady_clock::now();
        }
    }
    void wait(std::chrono::microseconds longest) override {
        serve_pending();
        PlainEventPump::wait(std::min(longest, std::chrono::microseconds(kProgressInterval)));
        serve_pending();
    }
    // Only the batch's own thread calls these and serves the pump.
    void show_progress_while_running(bool on) { progress_ = on; }

  private:
    bool progress_ = false;
    std::chrono::steady_clock::time_point last_shown_{};
};

InterruptiblePump& interruptible_pump() {
    static auto* const pump = new InterruptiblePump;  // tasks may wake it up to the end
    return *pump;
}

// The five columns, tab-separated, one row a line, cells escaped.
void write_tsv(std::ostream& out, const std::vector<Row>& rows) {
    for (int c = 0; c < kColumnCount; ++c)
        out << (c ? "\t" : "") << text::gbk_to_utf8(column_title(c));
    out << '\n';
    for (const Row& r : rows) {
        for (int c = 0; c < kColumnCount; ++c)
            out << (c ? "\t" : "") << escape_cell(text::gbk_to_utf8(r.cell(c)));
        out << '\n';
    }
}

void write_to_stream(std::ostream& out, OutputFormat format, const std::vector<Row>& rows) {
    switch (format) {
        case OutputFormat::kTsv:
            write_tsv(out, rows);
            break;
        case OutputFormat::kCsv:
            write_csv(out, rows);
            break;
        case OutputFormat::kJson:
            write_json(out, rows);
            break;
        case OutputFormat::kXlsx:
            break;  // never to a stream: the command line asks for --output
    }
}

// Writes the list where the command says; "" or why it could not.
std::string write_output(const BatchCommand& command, const std::vector<Row>& rows) {
    if (command.output.empty()) {
        if (command.format == OutputFormat::kCsv && ::isatty(STDOUT_FILENO) != 0) {
            // CSV has no escapes of its own: on a terminal the site's control
            // characters are written out; into a pipe or a file they stay text.
            std::ostringstream csv;
            write_to_stream(csv, command.format, rows);
            std::cout << escape_for_terminal(csv.str());
        } else {
            write_to_stream(std::cout, command.format, rows);
        }
        std::cout.flush();
        return {};
    }
    switch (command.format) {
        case OutputFormat::kCsv:
            return export_rows(rows, ExportFormat::kCsv, command.output);
        case OutputFormat::kJson:
            return export_rows(rows, ExportFormat::kJson, command.output);
        case OutputFormat::kXlsx:
            return export_rows(rows, ExportFormat::kXlsx, command.output);
        case OutputFormat::kTsv:
            break;
    }
    AtomicFile file(command.output);
    if (std::string why = file.open(); !why.empty()) return why;
    write_tsv(file.stream(), rows);
    return file.commit();
}

}  // namespace

int prepare_batch_command(BatchCommand& command) {
    // Read once, before anything runs: a pipe or a FIFO can be read only once.
    ListRead read = read_list_file(command.file);
    if (!read.ok()) {
        std::fprintf(stderr, "stdcheck: %s\n", describe(read, command.file).c_str());
        return 2;
    }
    if (!holds_numbers(read.numbers())) {
        // Nothing to check, and nothing written: an earlier --output file stays.
        std::fprintf(stderr, "stdcheck: %s\n", describe_no_numbers(command.file).c_str());
        return 2;
    }
    command.numbers = read.numbers();
    if (!command.output.empty()) {
        // A place that cannot take the file is told before the batch runs,
        // not after; the trial file goes with `trial`.
        AtomicFile trial(command.output);
        if (const std::string why = trial.open(); !why.empty()) {
            std::fprintf(stderr, "stdcheck: %s\n", why.c_str());
            return 2;
        }
    }
    InterruptiblePump& pump = interruptible_pump();  // made before the watcher reads it
    watch_interrupts([&pump] {
        interrupted = true;
        stop_asked = true;
        pump.wake();
    });
    return 0;
}

int run_batch_command(const BatchCommand& command) {
    pool::set_event_pump(&interruptible_pump());
    auto list = std::make_shared<MemoryList>();
    fill_list(*list, command.numbers);

    const bool progress = ::isatty(STDERR_FILENO) != 0;
    interruptible_pump().show_progress_while_running(progress);
    if (!interrupted) check_all_rows(list, command.speed, command.options);
    // The handler returns with up to speed - 1 rows still in progress.
    while (pool::worker_pool->running_count > 0)
        pool::event_pump().wait(std::chrono::milliseconds(100));
    interruptible_pump().show_progress_while_running(false);
    pool::set_event_pump(nullptr);
    const std::vector<Row> rows = list->snapshot();
    if (progress) {
        show_progress(list_progress(rows));
        std::fputc('\n', stderr);
    }
    if (const std::string why = write_output(command, rows); !why.empty()) {
        // The checked list is not lost: it goes to standard output instead.
        std::fprintf(stderr, "stdcheck: %s; the list follows on standard output\n", why.c_str());
        write_tsv(std::cout, rows);
        std::cout.flush();
        return 1;
    }
    return interrupted ? kInterruptedExitCode : 0;
}

}  // namespace stdcheck
