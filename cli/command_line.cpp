#include "cli/command_line.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/check_history.h"
#include "batch/query_report.h"
#include "batch/row_check.h"
#include "batch/title_search.h"
#include "cli/batch_command.h"
#include "cli/exit_codes.h"
#include "cli/host_option.h"
#include "cli/schedule_command.h"
#include "cli/standard_output.h"
#include "export/report_writer.h"
#include "files/extension.h"
#include "lists/list_file.h"
#include "lookup/normalize.h"
#include "lookup/search.h"
#include "pool/worker_pool.h"
#include "schedule/schedule.h"
#include "store/max_age.h"
#include "store/store.h"
#include "store/store_path.h"
#include "text/codepage.h"
#include "text/escape.h"
#include "text/one_line.h"

namespace stdcheck {

namespace {

constexpr const char* kUsage =
    "usage: stdcheck [--host HOST] [--speed N] [--retries N] [--max-age AGE]\n"
    "                [--store PATH | --no-store]  open the window, these over its own\n"
    "       stdcheck query NUMBER [--literal]     check one standard number, e.g. GB/T50001-2010\n"
    "       stdcheck history NUMBER [--store PATH] [--literal]\n"
    "                                             every kept check of that standard, oldest\n"
    "                                             first: when, status, the edition in force,\n"
    "                                             the site's words, from the site or the\n"
    "                                             store; \"没有 NUMBER 的查询记录\" (exit 0)\n"
    "                                             when there is none\n"
    "       stdcheck schedule FILE [--every E] [--annotate]\n"
    "                                             re-check FILE every E (default 30d; 1h to\n"
    "                                             12h dividing a day, 1d to 28d, 30d monthly,\n"
    "                                             90d, 365d) by a systemd user timer in\n"
    "                                             $XDG_CONFIG_HOME/systemd/user: the report\n"
    "                                             beside FILE, a notification when rows need\n"
    "                                             attention, with --annotate the results\n"
    "                                             written into FILE; enabled when a user\n"
    "                                             manager runs\n"
    "       stdcheck schedule --list | --remove FILE\n"
    "                                             the schedules, and when each runs next;\n"
    "                                             or one of them disabled and deleted\n"
    "       stdcheck batch FILE [--speed N] [--retries N] [--format F] [--output OUT]\n"
    "                           [--store PATH | --no-store] [--max-age AGE] [--literal]\n"
    "                           [--sheet NAME]... [--report OUT] [--fail-on WHAT]\n"
    "                                             check every number of a list file: text\n"
    "                                             (UTF-8, UTF-16, GBK), .csv, .tsv, .xlsx or\n"
    "                                             .xls; - reads standard input; or the\n"
    "                                             standards a .docx, .pdf or .html document\n"
    "                                             cites\n"
    "options: --host HOST   the search site: a host, host:port or http://host:port/\n"
    "                       (default www.csres.com; also STDCHECK_HOST); https is not spoken\n"
    "         --speed N     rows in progress at once for batch, 1 to 64 (default 2); lookups\n"
    "                       run one at a time, so more only keeps rows ready\n"
    "         --retries N   tries again after a lookup the site did not answer or refused\n"
    "                       (default 2); while the site refuses, the batch slows down (as the\n"
    "                       site asks, at least 1 s) and only refusals at its slowest pace\n"
    "                       use up a row's tries; 0 is the plain mode: it asks once for\n"
    "                       every row, at once, with no second try\n"
    "         --format F    how batch hands the list on: tsv (the default: the five\n"
    "                       columns, tab-separated), csv, json or xlsx (the five columns,\n"
    "                       then date, department, own status, why 未知, the URL, the\n"
    "                       line it came from, the previous check and what changed, and\n"
    "                       when and where the answer came from)\n"
    "         --output OUT  write the list to OUT (in place, whole or not at all) instead\n"
    "                       of standard output; its extension (.xlsx, .csv, .json, .tsv,\n"
    "                       .txt) gives the format, or --format must; xlsx needs it\n"
    "         --store PATH  keep the site's answers for batch in the SQLite file PATH (also\n"
    "                       STDCHECK_STORE; default $XDG_DATA_HOME/stdcheck/answers.sqlite),\n"
    "                       and note in each row what changed since its last check\n"
    "         --no-store    neither read nor keep answers\n"
    "         --max-age AGE reuse a kept answer younger than AGE instead of asking the site:\n"
    "                       0 (always ask), or a number with s, m, h or d: 30m, 12h, 7d\n"
    "                       (default 24h)\n"
    "         --literal     look every line (or the query's NUMBER) up exactly as written,\n"
    "                       not as the standard numbers recognized in it\n"
    "         --sheet NAME  read the workbook's sheet NAME (again for more sheets); without\n"
    "                       it every sheet whose header names a standard-number column,\n"
    "                       else the sheet with the most numbers\n"
    "         --annotate    with --output OUT: the .xlsx, .csv or .tsv list written to OUT\n"
    "                       as it was, with the result columns added right of its own;\n"
    "                       a .docx document with a Word comment (批注) at the first\n"
    "                       citation of each standard not 现行 or with a note\n"
    "         --comment-all with --annotate on a .docx: a comment at every standard\n"
    "         --report OUT  with batch: also write the 查新报告 to OUT, a page to print\n"
    "                       (.html: the counts, what needs attention first, then every\n"
    "                       row with its place in the file) or the same as Markdown (.md)\n"
    "         --fail-on WHAT exit 4 when, after everything is written, some row is WHAT:\n"
    "                       changed (since its last check), outdated (not 现行, or a newer\n"
    "                       edition upcoming), or changed,outdated for either\n"
    "         --notify      after batch, one desktop notification when rows need attention\n"
    "                       (not 现行, a newer edition coming, or changed since the last\n"
    "                       check); without a session bus one line says so\n"
    "         --help, --version\n"
    "exit codes: 0 every number got an answer from the site; 1 the output could not be\n"
    "  written; 2 a usage error or a list that cannot be read; 3 some lookup went\n"
    "  unanswered or refused after its tries (the rows are written all the same);\n"
    "  4 with --fail-on, when a row needs attention and none of the above applies;\n"
    "  128 + the signal when Ctrl+C (130), SIGTERM or SIGHUP stopped a batch before every\n"
    "  row was checked: it finishes the lookups under way and writes what was checked;\n"
    "  a second signal ends at once.\n";

// The most tries a user may ask for; past this the back-off alone is hours.
constexpr int kMaxRetries = 100;

int usage_error(const std::string& message) {
    std::fprintf(stderr, "stdcheck: %s (see stdcheck --help)\n", message.c_str());
    return kExitUsage;
}

std::optional<int> whole_number(const std::string& s, int least, int most) {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(s);
    return n >= least && n <= most ? std::optional<int>(n) : std::nullopt;
}

// What the arguments say, before anything acts on it.
struct Arguments {
    Arguments() { options.max_age = store::kDefaultMaxAge; }
    std::vector<std::string> positional;
    int speed = kDefaultSpeed;
    BatchOptions options;
    std::optional<ExportFormat> format;
    std::string output;
    std::optional<std::string> host;
    std::optional<std::string> store;  // --store PATH
    bool no_store = false;
    // Given outright, not the defaults: the window keeps its own otherwise.
    bool speed_given = false;
    bool retries_given = false;
    bool max_age_given = false;
    bool help = false;
    bool version = false;
    bool annotate = false;
    bool comment_all = false;         // --comment-all
    std::vector<std::string> sheets;  // --sheet NAME, in order
    std::string report;               // --report OUT
    std::optional<FailOn> fail_on;    // --fail-on WHAT
    bool notify = false;
    std::optional<std::string> every;  // schedule --every
    bool list = false;                 // schedule --list
    bool remove = false;               // schedule --remove
};

// "" when the arguments read, else the usage error's message.
std::string parse(int argc, char** argv, Arguments& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            a.help = true;
            return {};
        }
        if (arg == "--version") {
            a.version = true;
            return {};
        }
        if (arg == "--annotate" || arg == "--comment-all") {
            (arg == "--annotate" ? a.annotate : a.comment_all) = true;
            continue;
        }
        if (arg == "--notify" || arg == "--list" || arg == "--remove") {
            (arg == "--notify" ? a.notify : arg == "--list" ? a.list : a.remove) = true;
            continue;
        }
        if (arg == "--no-store") {
            a.no_store = true;
            continue;
        }
        if (arg == "--literal") {
            a.options.literal = true;
            continue;
        }
        if (arg != "--host" && arg != "--speed" && arg != "--retries" && arg != "--format" &&
            arg != "--output" && arg != "--store" && arg != "--max-age" && arg != "--sheet" &&
            arg != "--report" && arg != "--fail-on" && arg != "--every") {
            if (arg.size() > 1 && arg[0] == '-') return "unknown option " + arg;
            a.positional.push_back(arg);
            continue;
        }
        if (i + 1 >= argc) return arg + " needs a value";
        const std::string value = argv[++i];
        std::string why;
        if (arg == "--every") {
            a.every = value;
        } else if (arg == "--sheet") {
            if (value.empty()) return "--sheet needs a sheet's name";
            a.sheets.push_back(value);
        } else if (arg == "--host") {
            if (!(a.host = host_option(value, why))) return why;
        } else if (arg == "--speed") {
            const auto speed = whole_number(value, 1, kMaxSpeed);
            if (!speed) return "--speed takes a number from 1 to " + std::to_string(kMaxSpeed);
            a.speed = *speed;
            a.speed_given = true;
        } else if (arg == "--format") {
            if (!(a.format = format_named(value))) return "--format takes tsv, csv, json or xlsx";
        } else if (arg == "--output") {
            if (value.empty()) return "--output needs a file";
            a.output = value;
        } else if (arg == "--report") {
            if (!report_format_of_path(value)) {
                return "--report 的文件名须以 .html 或 .md 结尾：" +
                       (value.empty() ? std::string("（空）") : text::one_line(value));
            }
            a.report = value;
        } else if (arg == "--fail-on") {
            if (a.fail_on) return "--fail-on 只能给一次（两个都要时写 changed,outdated）";
            if (!(a.fail_on = fail_on_named(value))) {
                return "--fail-on 只接受 changed、outdated 或 changed,outdated，不认识 " +
                       text::one_line(value);
            }
        } else if (arg == "--store") {
            if (value.empty()) return "--store needs a file";
            a.store = value;
        } else if (arg == "--max-age") {
            const auto age = store::parse_max_age(value);
            if (!age) return store::max_age_message(value);
            a.options.max_age = *age;
            a.max_age_given = true;
        } else {
            const auto retries = whole_number(value, 0, kMaxRetries);
            if (!retries)
                return "--retries takes a number from 0 to " + std::to_string(kMaxRetries);
            a.options.retries = *retries;
            a.retries_given = true;
        }
    }
    // The site named in the environment reads as --host does, and is refused
    // the same way: a typo there must not send every search nowhere.
    const char* env = std::getenv("STDCHECK_HOST");
    if (!a.host && env != nullptr && *env != '\0') {
        std::string why;
        if (!(a.host = host_option(env, why))) {
            if (why.rfind("--host", 0) == 0) why.replace(0, 6, "STDCHECK_HOST");
            return why;
        }
    }
    return {};
}

// The output's format: --format, else the output's extension; "" or why not.
std::string resolve_format(Arguments& a) {
    if (a.output.empty()) return {};
    const std::optional<ExportFormat> named = format_of_path(a.output);
    if (a.format && named && *a.format != *named) {
        return std::string("--format ") + format_name(*a.format) + " but --output names a ." +
               format_name(*named) + " file";
    }
    if (!a.format && !named) {
        return "--output needs --format: its extension is not .xlsx, .csv, .json, .tsv or .txt";
    }
    if (!a.format) a.format = named;
    return {};
}

// "" when --annotate fits the rest of the arguments, else why not.
std::string annotate_usage(const Arguments& a) {
    if (a.positional[0] != "batch") return "--annotate is for batch";
    if (a.format) return "--annotate writes the list's own kind: no --format";
    if (a.output.empty()) return "--annotate needs --output OUT";
    const std::string& file = a.positional[1];
    if (!can_write_back(file)) {
        if (std::string save_as = describe_save_to_write_back(file); !save_as.empty())
            return save_as;
        const std::string extension = lowered_extension(file);
        if (extension == "pdf" || extension == "html" || extension == "htm")
            return "--annotate 不能写回 ." + extension + " 文件：PDF 和网页里加不了批注；" +
                   "请用 Word 文档原稿（.docx），或用 --output 导出结果";
        return "--annotate needs an .xlsx, .csv or .tsv list, or a .docx document, not " +
               text::one_line(file);
    }
    if (a.comment_all && lowered_extension(file) != "docx")
        return "--comment-all 只用于给 .docx 文档加批注";
    if (!can_write_back(a.output) || lowered_extension(a.output) != lowered_extension(file)) {
        return "--annotate --output must name a ." + lowered_extension(file) +
               " file, as the list is";
    }
    return {};
}

int print(const std::string& text) {
    std::string why = write_standard_output(text);
    if (why.empty()) why = close_standard_output();
    if (why.empty()) return kExitOk;
    std::fprintf(stderr, "stdcheck: %s\n", why.c_str());
    return kExitWriteFailed;
}

// The store the batch keeps its answers in, or none: --no-store, or a store
// that cannot be opened (said in one line; the batch runs without it).
std::shared_ptr<store::Store> open_store(const Arguments& a) {
    if (a.no_store) return nullptr;
    store::Store::Opened opened = store::Store::open(store::store_path(a.store));
    if (!opened.message.empty()) std::fprintf(stderr, "stdcheck: %s\n", opened.message.c_str());
    return std::shared_ptr<store::Store>(std::move(opened.store));
}

int run_query(Runtime& runtime, const std::string& number_utf8, bool literal) {
    const text::Text typed = text::utf8_to_gbk(number_utf8);
    const TypedQuery query = prepare_query(typed, literal);
    const std::optional<text::Text> title = literal ? std::nullopt : title_words(typed);
    const lookup::SearchAnswer answer =
        runtime.site().search(title ? title_keyword(*title) : query.keyword);
    const text::Text report =
        "\r\n" + (title ? title_report(*title, answer) : report_for(query, answer));
    const int code = print(text::escape_report(text::crlf_to_lf(text::gbk_to_utf8(report))));
    if (code != kExitOk) return code;
    if (title && !title_search_failed(answer))
        return title_matches(answer.page).empty() ? kExitNothingFound : kExitOk;
    // A title's failed search that brought an answer brought a page not the site's.
    if (title ? answer.http_status > 0 && answer.http_status < 400
              : unreadable_page(query, answer)) {
        std::fprintf(stderr, "stdcheck: 网站返回的页面无法识别\n");
        return kExitUnanswered;
    }
    return title || lookup_failed(answer.http_status, answer.page.current) ? kExitUnanswered
                                                                           : kExitOk;
}

// The store is only read: a path with no store there has no history, and
// none is made for it.
int run_history(const Arguments& a) {
    const std::string path = store::store_path(a.store);
    std::shared_ptr<store::Store> kept;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        store::Store::Opened opened = store::Store::open(path);
        if (!opened.store) {
            std::fprintf(stderr, "stdcheck: %s\n", opened.message.c_str());
            return kExitUsage;
        }
        kept = std::move(opened.store);
    }
    const CheckHistory history = check_history(kept.get(), a.positional[1], a.options.literal);
    std::string text;
    for (const std::string& line : history.lines)
        text += line + "\n";
    if (kept) {
        if (const std::string why = kept->take_message(); !why.empty()) {
            std::fprintf(stderr, "stdcheck: %s\n", why.c_str());
            return kExitUsage;
        }
    }
    return print(text::escape_report(text));
}

}  // namespace

std::optional<WindowOptions> window_options(int argc, char** argv) {
    Arguments a;
    if (!parse(argc, argv, a).empty() || a.help || a.version || !a.positional.empty() || a.format ||
        !a.output.empty() || a.annotate || a.comment_all || a.options.literal ||
        (a.store && a.no_store) || !a.report.empty() || a.fail_on || a.notify || a.every ||
        a.list || a.remove || !a.sheets.empty())
        return std::nullopt;
    WindowOptions w;
    if (a.host) w.host = *a.host;
    if (a.speed_given) w.speed = a.speed;
    if (a.retries_given) w.retries = a.options.retries;
    if (a.max_age_given) w.max_age = a.options.max_age;
    w.store = a.store;
    w.no_store = a.no_store;
    return w;
}

int run_command_line(int argc, char** argv, pool::ThreadStarter starter, Notifier notifier) {
    Arguments a;
    if (const std::string why = parse(argc, argv, a); !why.empty()) return usage_error(why);
    if (a.help) return print(kUsage);
    if (a.version) return print(std::string("stdcheck ") + STDCHECK_VERSION + "\n");
    // Before the command is asked for: the window would take these too.
    if (a.store && a.no_store) return usage_error("--store and --no-store together");
    if (a.positional.empty())
        return usage_error("a command is needed: query, batch, history or schedule");
    const std::string& name = a.positional[0];
    if (name != "query" && name != "batch" && name != "history" && name != "schedule")
        return usage_error("unknown command " + name);
    if (a.list || a.remove || a.every) {
        if (name != "schedule") return usage_error("--every, --list and --remove are for schedule");
    }
    if (name == "schedule") {
        if (a.positional.size() > 2) return usage_error("unexpected argument " + a.positional[2]);
        if (a.format || !a.output.empty() || !a.sheets.empty() || a.store || a.no_store ||
            a.notify || a.speed_given || a.retries_given || a.max_age_given || a.options.literal)
            return usage_error("schedule takes only FILE, --every, --annotate, --list, --remove");
        const ScheduleCommand command{a.positional.size() > 1 ? a.positional[1] : std::string(),
                                      a.every.value_or(schedule::kDefaultEvery), a.annotate, a.list,
                                      a.remove};
        if (const std::string why = schedule_usage(command); !why.empty()) return usage_error(why);
        return run_schedule_command(command);
    }
    if (a.notify && name != "batch") return usage_error("--notify is for batch");
    if (a.positional.size() < 2) {
        return usage_error(name + " needs " + (name == "batch" ? "a FILE" : "a NUMBER"));
    }
    if (a.positional.size() > 2) return usage_error("unexpected argument " + a.positional[2]);
    if (name == "history") {
        if (a.format || !a.output.empty() || a.annotate || a.comment_all || !a.sheets.empty() ||
            a.no_store || a.speed_given || a.retries_given || a.max_age_given)
            return usage_error("history takes only NUMBER, --store PATH and --literal");
        return run_history(a);
    }
    if (name == "query" && (a.format || !a.output.empty())) {
        return usage_error("--format and --output are for batch");
    }
    if (name == "query" && (a.store || a.no_store)) {
        return usage_error("--store and --no-store are for batch");
    }
    if (name == "query" && !a.sheets.empty()) return usage_error("--sheet is for batch");
    if (name == "query" && (!a.report.empty() || a.fail_on))
        return usage_error("--report and --fail-on are for batch");
    if (a.comment_all && !a.annotate) return usage_error("--comment-all 需要 --annotate");
    if (a.annotate) {
        if (const std::string why = annotate_usage(a); !why.empty()) return usage_error(why);
    } else if (const std::string why = resolve_format(a); !why.empty()) {
        return usage_error(why);
    }
    const ExportFormat format = a.format.value_or(ExportFormat::kTsv);
    if (format == ExportFormat::kXlsx && a.output.empty()) {
        return usage_error("--format xlsx needs --output FILE");
    }

    BatchCommand batch{a.positional[1],
                       a.speed,
                       a.options,
                       format,
                       a.output,
                       {},
                       {},
                       a.annotate,
                       {},
                       a.sheets,
                       a.report,
                       a.fail_on.value_or(FailOn{}),
                       {},
                       a.comment_all};
    if (a.notify) {
        // A program built without a desktop says so when it would have told.
        batch.notify = notifier ? std::move(notifier) : [](const std::string&, const std::string&) {
            std::fprintf(stderr, "stdcheck: --notify：本程序不带桌面通知，未发送\n");
            return true;
        };
    }
    if (name == "batch") {
        // Before any thread starts: every thread then leaves the signals to the watcher.
        if (const int code = prepare_batch_command(batch, starter); code != 0) return code;
        batch.options.store = open_store(a);
    }

    // No window: the pool waits on its plain pump, and the in-memory form's
    // list operations run directly on whichever thread calls them. The batch
    // has waited for its tasks by the time the runtime goes; a task that
    // still ran would hold the pool and the site it uses.
    Runtime runtime(Runtime::Options{nullptr, a.host.value_or(text::Text()), true});
    if (starter) runtime.pool().set_thread_starter(std::move(starter));
    return name == "query" ? run_query(runtime, a.positional[1], batch.options.literal)
                           : run_batch_command(runtime, batch);
}

}  // namespace stdcheck
