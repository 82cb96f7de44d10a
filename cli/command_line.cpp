#include "cli/command_line.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/globals.h"
#include "batch/list_lock.h"
#include "batch/query_report.h"
#include "cli/batch_command.h"
#include "cli/terminal_text.h"
#include "http/request_object.h"
#include "lookup/normalize.h"
#include "lookup/search.h"
#include "pool/worker_pool.h"
#include "text/codepage.h"

namespace stdcheck {

namespace {

constexpr const char* kUsage =
    "usage: stdcheck                              open the window\n"
    "       stdcheck query NUMBER                 check one standard number, e.g. GB/T50001-2010\n"
    "       stdcheck batch FILE [--speed N] [--retries N] [--format F] [--output OUT]\n"
    "                                             check every number of a list file: text\n"
    "                                             (UTF-8, UTF-16, GBK), .csv, .tsv or .xlsx;\n"
    "                                             - reads standard input\n"
    "options: --host HOST   the search site (default www.csres.com; also STDCHECK_HOST)\n"
    "         --speed N     rows in progress at once for batch, 1 to 64 (default 2); lookups\n"
    "                       run one at a time, so more only keeps rows ready\n"
    "         --retries N   tries again after a lookup the site did not answer or refused,\n"
    "                       waiting 1 s, 2 s, 4 s ... or as the site asks (default 2); with\n"
    "                       0, every row asks once on its own, as the original tool did\n"
    "         --format F    how batch hands the list on: tsv (the default: the five\n"
    "                       columns, tab-separated), csv, json or xlsx (the five columns,\n"
    "                       then date, department, own status, why 未知, and the URL)\n"
    "         --output OUT  write the list to OUT (in place, whole or not at all) instead\n"
    "                       of standard output; xlsx needs it\n"
    "         --help, --version\n"
    "Ctrl+C during a batch stops it and prints what was checked (exit code 130);\n"
    "a second Ctrl+C ends at once.\n";

// The most tries a user may ask for; past this the back-off alone is hours.
constexpr int kMaxRetries = 100;

int usage_error(const std::string& message) {
    std::fprintf(stderr, "stdcheck: %s (see stdcheck --help)\n", message.c_str());
    return 2;
}

std::optional<int> whole_number(const std::string& s, int most) {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(s);
    return n <= most ? std::optional<int>(n) : std::nullopt;
}

std::optional<OutputFormat> output_format(const std::string& name) {
    if (name == "tsv") return OutputFormat::kTsv;
    if (name == "csv") return OutputFormat::kCsv;
    if (name == "json") return OutputFormat::kJson;
    if (name == "xlsx") return OutputFormat::kXlsx;
    return std::nullopt;
}

int run_query(const std::string& number_utf8) {
    text::Text number = text::utf8_to_gbk(number_utf8);
    const text::Text keyword = lookup::search_keyword(number);
    text::Text url;
    const lookup::LookupResult result = lookup::lookup_standard(keyword, &url);
    const text::Text report = "\r\n" + query_report(number, url, result);
    const std::string shown = escape_report(text::crlf_to_lf(text::gbk_to_utf8(report)));
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    return 0;
}

}  // namespace

int run_command_line(int argc, char** argv) {
    int speed = kDefaultSpeed;
    BatchOptions options;
    OutputFormat format = OutputFormat::kTsv;
    std::string output;
    std::optional<std::string> host;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("stdcheck %s\n", STDCHECK_VERSION);
            return 0;
        }
        if (arg == "--host" || arg == "--speed" || arg == "--retries" || arg == "--format" ||
            arg == "--output") {
            if (i + 1 >= argc) return usage_error(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--host") {
                if (value.empty()) return usage_error("--host needs a value");
                host = value;
            } else if (arg == "--speed") {
                // Read as the window reads the speed typed beside its buttons.
                speed = clamp_speed(text::text_to_int(value));
            } else if (arg == "--format") {
                const auto f = output_format(value);
                if (!f) return usage_error("--format takes tsv, csv, json or xlsx");
                format = *f;
            } else if (arg == "--output") {
                if (value.empty()) return usage_error("--output needs a file");
                output = value;
            } else {
                const auto retries = whole_number(value, kMaxRetries);
                if (!retries) {
                    return usage_error("--retries takes a number from 0 to " +
                                       std::to_string(kMaxRetries));
                }
                options.retries = *retries;
            }
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') return usage_error("unknown option " + arg);
        positional.push_back(arg);
    }
    if (positional.empty()) return usage_error("missing command");
    const std::string& name = positional[0];
    if (name != "query" && name != "batch") return usage_error("unknown command " + name);
    if (positional.size() < 2) {
        return usage_error(name + " needs " + (name == "query" ? "a NUMBER" : "a FILE"));
    }
    if (positional.size() > 2) return usage_error("unexpected argument " + positional[2]);
    if (name == "batch" && format == OutputFormat::kXlsx && output.empty()) {
        return usage_error("--format xlsx needs --output FILE");
    }
    if (name == "query" && (format != OutputFormat::kTsv || !output.empty())) {
        return usage_error("--format and --output are for batch");
    }
    if (host) lookup::set_search_host(*host);

    BatchCommand batch{positional[1], speed, options, format, output, {}};
    if (name == "batch") {
        // Before any thread starts: every thread then leaves Ctrl+C to the watcher.
        if (const int code = prepare_batch_command(batch); code != 0) return code;
    }

    // No window: the pool waits on its plain pump, and the in-memory form's
    // list operations run directly on whichever thread calls them.
    http::platform_http_start();
    pool::set_event_pump(nullptr);
    pool::create_worker_pool();
    create_list_lock();  // the in-memory form exists from here to the end
    const int code = name == "query" ? run_query(positional[1]) : run_batch_command(batch);
    delete_list_lock();
    release_globals();
    return code;
}

}  // namespace stdcheck
