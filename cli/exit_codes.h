// The exit codes of the command line, which scripts read: one list, so the
// program and its --help agree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "batch/row_store.h"

namespace stdcheck {

constexpr int kExitOk = 0;           // every row got an answer from the site
constexpr int kExitWriteFailed = 1;  // the output could not be written whole
constexpr int kExitUsage = 2;        // a usage error, or a list that cannot be read
constexpr int kExitUnanswered = 3;   // some lookup went unanswered or refused after its tries
// A query by a title that the site lists no standard for.
constexpr int kExitNothingFound = 1;
// Asked for with --fail-on: every output was written and some row needs attention.
constexpr int kExitNeedsAttention = 4;
// A batch ended by a signal exits 128 + the signal (130 for Ctrl+C).
constexpr int kExitSignalBase = 128;

// A row the site did not answer, or refused, after all its tries: its details
// hold why; it reads 未知, or the site's last answer marked as such.
bool row_unanswered(const Row& row);

// A row the batch never reached: it was stopped first.
bool row_unchecked(const Row& row);

// Why a batch exits kExitUnanswered, one line each, UTF-8: the site the
// batch stopped asking, the pages that were not the site's (counted), then
// each other unanswered row with its place and why, up to kNamedUnansweredRows,
// then how many more; none when every row was answered.
constexpr std::size_t kNamedUnansweredRows = 3;
std::vector<std::string> unanswered_lines(const std::vector<Row>& rows);

// "网站响应缓慢：平均每次查询 14 秒" when the searches' replies took
// kSlowReply or longer on the average; "" otherwise.
std::string slow_site_line(const BatchRun::ReplyTimes& replies);

// What --fail-on asks a batch to exit with kExitNeedsAttention for.
struct FailOn {
    bool changed = false;   // some row changed since its last check
    bool outdated = false;  // some row is not 现行, or a newer edition is upcoming
};

// "changed", "outdated", or both joined by a comma; nullopt for anything else.
std::optional<FailOn> fail_on_named(std::string_view words);

// The exit code of a batch whose output was written: 128 + `signal` when a
// signal stopped it with rows unchecked, else kExitUnanswered, else
// kExitNeedsAttention when a row is what `fail_on` names, else kExitOk.
int batch_exit_code(const std::vector<Row>& rows, int signal, FailOn fail_on = {});

}  // namespace stdcheck
