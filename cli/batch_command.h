// `stdcheck batch`: import a list file, check every row, print the list.
#pragma once

#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/batch_run.h"
#include "batch/row_store.h"
#include "batch/runtime.h"
#include "cli/exit_codes.h"
#include "cli/notify.h"
#include "export/export.h"
#include "export/register_file.h"
#include "text/text.h"

namespace stdcheck {

struct BatchCommand {
    std::string file;           // as given; "-" is standard input
    int speed = kDefaultSpeed;  // rows in progress at once, 1 to kMaxSpeed
    BatchOptions options;
    ExportFormat format = ExportFormat::kTsv;
    std::string output;                // "" for standard output
    std::vector<text::Text> numbers;   // the list, once read
    std::vector<RowSource> sources;    // where each number came from
    bool annotate = false;             // write the list file back to `output`, results added
    RegisterSource register_source;    // the list file as read, when annotating
    std::vector<std::string> sheets;   // a workbook's sheets to read by name; empty: its registers
    std::vector<std::string> reports;  // the 查新报告's files, .html or .md, each written
    FailOn fail_on;                    // what makes the batch exit kExitNeedsAttention
    Notifier notify;                   // --notify; empty without it
    bool comment_all = false;          // --comment-all: every standard of a document gets a comment
};

// Leads the summary line on standard error that counts the rows whose
// status or latest edition changed since their last check. UTF-8.
inline constexpr const char* kChangedRowsLabel = "较上次变化";

// Checks what can be checked before anything runs (the list file, the output
// file) and takes over Ctrl+C. Returns 0 to go on, or the exit code after a
// one-line message.
// `starter` starts the Ctrl+C watcher (empty: std::thread).
int prepare_batch_command(BatchCommand& command, const pool::ThreadStarter& starter = {});

// Runs the batch and writes the list; the exit code (cli/exit_codes.h).
int run_batch_command(Runtime& runtime, const BatchCommand& command);

}  // namespace stdcheck
