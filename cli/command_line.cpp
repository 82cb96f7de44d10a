/*
 * Reads the command line into an Arguments record, checks it against the command it names and runs
 * that command: query, batch, history or schedule. parse only records what each option says and
 * reads STDCHECK_HOST when --host is absent. window_options and run_command_line both start from
 * parse: the first returns window settings only when no command-only option appears, the second
 * rejects what a command cannot take. Schedule and history return on their own paths. Query and
 * batch share one BatchCommand and one Runtime, and batch first goes through
 * prepare_batch_command.
 */
#include "cli/command_line.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/check_history.h"
#include "batch/engine.h"
#include "batch/query_report.h"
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

// Printed whole by --help through print(); its option list follows what parse accepts, so an
// option added there belongs here too.
constexpr const char* kUsage =
    "用法：\n"
    "  stdcheck [--host HOST] [--speed N] [--retries N] [--max-age AGE]\n"
    "           [--store PATH | --no-store]\n"
    "      打开窗口，以这些选项代替窗口保存的设置\n"
    "  stdcheck query NUMBER|TITLE [--retries N] [--store PATH | --no-store]\n"
    "           [--max-age AGE] [--deadline D] [--literal]\n"
    "      查询一个标准编号（如 GB/T50001-2010），输出查询页的报告，结论与 batch\n"
    "      的一行相同（同样读写本地记录）；没有标准编号的文字按标准名称查询，列出\n"
    "      网站找到的标准，现行的在前\n"
    "  stdcheck batch FILE [--speed N] [--retries N] [--format F] [--output OUT]\n"
    "           [--store PATH | --no-store] [--max-age AGE] [--deadline D] [--literal]\n"
    "           [--sheet NAME]... [--annotate [--comment-all]] [--report OUT]\n"
    "           [--fail-on WHAT] [--notify]\n"
    "      批量查询清单文件里的每个标准编号：文本（UTF-8、UTF-16、GBK）、.csv、\n"
    "      .tsv、.xlsx 或 .xls，- 为标准输入；或 .docx、.pdf、.html 文档引用的标准\n"
    "  stdcheck history NUMBER [--store PATH] [--literal]\n"
    "      该标准保存过的查询，从早到晚，每次运行一行：时间、状态、现行版本、网站的\n"
    "      说明、答复来自网站还是本地记录、清单中引用它的位置（多处时注明共几处）；\n"
    "      没有时显示“没有 NUMBER 的查询记录”（退出码 0）\n"
    "  stdcheck schedule FILE [--every E] [--annotate] [--host HOST] [--store PATH]\n"
    "           [--sheet NAME]... [--max-age AGE]\n"
    "      用 systemd 用户定时器每隔 E 复查 FILE，单元文件写在\n"
    "      $XDG_CONFIG_HOME/systemd/user：查新报告写在 FILE 旁边，有需处理的行时\n"
    "      发桌面通知，加 --annotate 时结果写回 FILE；每次复查都用这里给的网站、本地\n"
    "      记录、工作表和 --max-age（STDCHECK_HOST、STDCHECK_STORE 所指的也记下）；\n"
    "      有运行中的用户管理器时立即启用\n"
    "  stdcheck schedule --list | --remove FILE\n"
    "      列出定期复查、各自所用的选项及下次运行的时间；或停用并删除 FILE 的定期复查\n"
    "选项：\n"
    "  --host HOST       查询网站：主机名、主机名:端口或 http://主机名:端口/（默认\n"
    "                    www.csres.com；也可用环境变量 STDCHECK_HOST）；不支持 https\n"
    "  --speed N         batch 同时进行的行数，1 到 64（默认 2）；查询逐个进行，再快\n"
    "                    只会多占内存\n"
    "  --retries N       网站没有答复或拒绝后再试的次数，0 到 100（默认 2）；网站拒绝\n"
    "                    时整批放慢（按网站的要求，至少 1 秒），只有最慢时的拒绝才\n"
    "                    耗用该行的次数；0 为简单模式：每行只问一次，不再重试\n"
    "  --format F        batch 输出的格式：tsv（默认：五列，以制表符分隔）、csv、json\n"
    "                    或 xlsx（五列之外还有日期、发布部门、本版状态、未知的原因、\n"
    "                    查询网址、所在位置、上次查询及变化说明、答复的时间和来源）\n"
    "  --output OUT      把清单写到 OUT（整个写成或不写），不写到标准输出；由扩展名\n"
    "                    .xlsx、.csv、.json、.tsv、.txt 决定格式，否则须给 --format；\n"
    "                    xlsx 必须用它\n"
    "  --store PATH      batch 和 query 把网站的答复保存在 SQLite 文件 PATH（也可用\n"
    "                    环境变量 STDCHECK_STORE；默认为\n"
    "                    $XDG_DATA_HOME/stdcheck/answers.sqlite），并在每行注明与上次\n"
    "                    查询相比的变化\n"
    "  --no-store        不读也不存本地记录\n"
    "  --max-age AGE     比 AGE 新的本地记录直接使用，不再问网站：0（总是问网站），或\n"
    "                    数字加 s、m、h、d，如 30m、12h、7d（默认 24h）\n"
    "  --deadline D      batch 和 query 问网站的总时限（默认 4h），到时不再询问，余下的\n"
    "                    行为未知并注明原因（退出码 3）；0 为不限\n"
    "  --literal         每行（或 query 的 NUMBER）按原样查询，不从中识别标准编号\n"
    "  --sheet NAME      读工作簿中名为 NAME 的工作表（可多次给出）；不给时读表头有\n"
    "                    标准编号列的每张工作表，都没有时读编号最多的一张\n"
    "  --annotate        与 --output OUT 同用：.xlsx、.csv 或 .tsv 清单原样写到 OUT，\n"
    "                    右边加上结果列（.xls 清单写成 .xlsx 副本）；.docx 文档每个\n"
    "                    非现行或有说明的标准加一条 Word 批注，另见其余引用处\n"
    "  --comment-all     与 --annotate 同用于 .docx：每个标准都加批注\n"
    "  --report OUT      batch 另把查新报告写到 OUT（可多次给出，每个都写）：.html 为\n"
    "                    可打印的网页（按标准统计标准数和引用数，先列需处理的标准及其\n"
    "                    每处引用、答复来自网站还是本地记录，再列未得到答复的和全部标准，\n"
    "                    末尾留查新人、审核、日期签字栏，打印时有页码），.md 为内容相同\n"
    "                    的 Markdown 文件\n"
    "  --fail-on WHAT    全部写完后，若有行属于 WHAT，退出码为 4：changed（与上次查询\n"
    "                    相比有变化）、outdated（非现行，或有即将实施的新版本），或\n"
    "                    changed,outdated（两者之一）\n"
    "  --notify          batch 结束后，若有需处理的行（非现行、有即将实施的新版本或与\n"
    "                    上次相比有变化），发一条桌面通知；没有会话总线时提示一行\n"
    "  --every E         schedule 复查的间隔（默认 30d）：1h 到 12h 中能整除一天的、\n"
    "                    1d 到 28d（7d 为每周一，其余从每月 1 日数起）、30d（每月）、\n"
    "                    90d（每季）或 365d（每年）\n"
    "  --list            schedule：列出定期复查\n"
    "  --remove FILE     schedule：停用并删除 FILE 的定期复查\n"
    "  --help            显示本帮助\n"
    "  --version         显示版本\n"
    "退出码：\n"
    "  0      每个编号都得到了网站的答复\n"
    "  1      输出写不成，或窗口打不开；按名称查询时网站没有找到标准\n"
    "  2      用法错误，或清单读不了、没有标准编号\n"
    "  3      有查询在重试之后仍无答复或被拒绝（各行照样写出）\n"
    "  4      用了 --fail-on，有行需处理，且以上各项都不适用\n"
    "  128+n  信号 n（Ctrl+C 为 130，还有 SIGTERM、SIGHUP）在查完之前停止了 batch：\n"
    "         进行中的查询做完，已查的行照样写出；再来一次信号立即结束\n";

// The most tries a user may ask for; past this the back-off alone is hours.
constexpr int kMaxRetries = 100;

// Every argument rule in run_command_line ends here, so all of them exit with kExitUsage and point
// to --help.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "stdcheck: %s（用法见 stdcheck --help）\n", message.c_str());
    return kExitUsage;
}

// Digits only and at most 9 of them, so std::stoi cannot overflow an int: "064" gives 64, "-1"
// fails the digit test before any range check, and "1000000000" fails on length.
std::optional<int> whole_number(const std::string& s, int least, int most) {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(s);
    return n >= least && n <= most ? std::optional<int>(n) : std::nullopt;
}

// What the arguments say, before anything acts on it.
struct Arguments {
    // The two defaults that BatchOptions does not carry itself; every other field has its default
    // below.
    Arguments() {
        options.max_age = store::kDefaultMaxAge;
        options.deadline = kDefaultDeadline;
    }
    std::vector<std::string> positional;
    int speed = kDefaultSpeed;
    BatchOptions options;
    std::optional<ExportFormat> format;
    std::string output;
    std::optional<std::string> host;
    // host can also come from STDCHECK_HOST in parse; only this says the user typed --host, which
    // schedule --list and --remove need.
    bool host_given = false;           // --host itself, not STDCHECK_HOST
    std::optional<std::string> store;  // --store PATH
    bool no_store = false;
    // Given outright, not the defaults: the window keeps its own otherwise.
    bool speed_given = false;
    bool retries_given = false;
    bool max_age_given = false;
    bool deadline_given = false;
    bool help = false;
    bool version = false;
    bool annotate = false;
    bool comment_all = false;          // --comment-all
    std::vector<std::string> sheets;   // --sheet NAME, in order
    std::vector<std::string> reports;  // --report OUT, each
    std::optional<FailOn> fail_on;     // --fail-on WHAT
    bool notify = false;
    std::optional<std::string> every;  // schedule --every
    bool list = false;                 // schedule --list
    bool remove = false;               // schedule --remove
};

// "" when the arguments read, else the usage error's message.
std::string parse(int argc, char** argv, Arguments& a) {
    // --help and --version stop the scan at once, so arguments after them are never checked:
    // "stdcheck --help --bogus" still prints the help.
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
        // Flags without a value only set their field; giving one twice changes nothing.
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
        // Not a value option: a lone "-" passes as positional, since only longer words that start
        // with a dash are refused.
        if (arg != "--host" && arg != "--speed" && arg != "--retries" && arg != "--format" &&
            arg != "--output" && arg != "--store" && arg != "--max-age" && arg != "--deadline" &&
            arg != "--sheet" && arg != "--report" && arg != "--fail-on" && arg != "--every") {
            if (arg.size() > 1 && arg[0] == '-') return "不认识的选项 " + text::one_line(arg);
            a.positional.push_back(arg);
            continue;
        }
        // The next word is always taken as the value, even one starting with a dash, so "--output
        // --literal" writes to a file named --literal.
        if (i + 1 >= argc) return arg + " 后面要给一个值";
        const std::string value = argv[++i];
        std::string why;
        // A later value replaces an earlier one, except --sheet and --report, which collect, and
        // --fail-on, which is refused a second time.
        if (arg == "--every") {
            a.every = value;
        } else if (arg == "--sheet") {
            if (value.empty()) return "--sheet 后面要给工作表名";
            a.sheets.push_back(value);
        } else if (arg == "--host") {
            // host_option fills why when it refuses; the optional stays empty then, and the test
            // on it decides.
            if (!(a.host = host_option(value, why))) return why;
            a.host_given = true;
        } else if (arg == "--speed") {
            const auto speed = whole_number(value, 1, kMaxSpeed);
            if (!speed) return "--speed 只接受 1 到 " + std::to_string(kMaxSpeed) + " 的整数";
            a.speed = *speed;
            a.speed_given = true;
        } else if (arg == "--format") {
            if (!(a.format = format_named(value))) return "--format 只接受 tsv、csv、json 或 xlsx";
        } else if (arg == "--output") {
            if (value.empty()) return "--output 后面要给文件名";
            a.output = value;
        } else if (arg == "--report") {
            if (!report_format_of_path(value)) {
                return "--report 的文件名须以 .html 或 .md 结尾：" +
                       (value.empty() ? std::string("（空）") : text::one_line(value));
            }
            a.reports.push_back(value);
        } else if (arg == "--fail-on") {
            if (a.fail_on) return "--fail-on 只能给一次（两个都要时写 changed,outdated）";
            if (!(a.fail_on = fail_on_named(value))) {
                return "--fail-on 只接受 changed、outdated 或 changed,outdated，不认识 " +
                       text::one_line(value);
            }
        } else if (arg == "--store") {
            if (value.empty()) return "--store 后面要给文件名";
            a.store = value;
        } else if (arg == "--deadline") {
            // Same parser as --max-age, so 0 and the s, m, h, d suffixes mean the same here; only
            // the message differs.
            const auto bound = store::parse_max_age(value);
            if (!bound) {
                return "--deadline：“" + text::one_line(value) +
                       "”不是时长；请给 0（不限）或数字加 s、m、h、d，如 30m、4h";
            }
            a.options.deadline = *bound;
            a.deadline_given = true;
        } else if (arg == "--max-age") {
            const auto age = store::parse_max_age(value);
            if (!age) return store::max_age_message(value);
            a.options.max_age = *age;
            a.max_age_given = true;
        } else {
            const auto retries = whole_number(value, 0, kMaxRetries);
            if (!retries) return "--retries 只接受 0 到 " + std::to_string(kMaxRetries) + " 的整数";
            a.options.retries = *retries;
            a.retries_given = true;
        }
    }
    // The site named in the environment reads as --host does, and is refused
    // the same way: a typo there must not send every search nowhere.
    const char* env = std::getenv("STDCHECK_HOST");
    // An empty STDCHECK_HOST counts as unset; the variable is read only when --host was not given,
    // so --host always wins.
    if (!a.host && env != nullptr && *env != '\0') {
        std::string why;
        if (!(a.host = host_option(env, why))) {
            // A starts-with test: the message host_option wrote for --host is relabelled so the
            // user is pointed at the variable.
            if (why.rfind("--host", 0) == 0) why.replace(0, 6, "STDCHECK_HOST");
            return why;
        }
    }
    return {};
}

// The output's format: --format, else the output's extension; "" or why not.
std::string resolve_format(Arguments& a) {
    // Without --output the format stays as given, or empty; the caller then defaults it to TSV.
    // With out.csv alone the format is CSV; with out.csv and --format json the conflict is
    // refused; with out.dat and no --format it is refused as well.
    if (a.output.empty()) return {};
    const std::optional<ExportFormat> named = format_of_path(a.output);
    if (a.format && named && *a.format != *named) {
        return std::string("--format 是 ") + format_name(*a.format) + "，--output 却是 ." +
               format_name(*named) + " 文件";
    }
    if (!a.format && !named) {
        return "--output 的扩展名不是 .xlsx、.csv、.json、.tsv 或 .txt，须用 --format 指明格式";
    }
    if (!a.format) a.format = named;
    return {};
}

// "" when --annotate fits the rest of the arguments, else why not.
std::string annotate_usage(const Arguments& a) {
    // positional holds the command and the file here: the caller has already required exactly two
    // positional words.
    if (a.positional[0] != "batch") return "--annotate 只用于 batch";
    if (a.format) return "--annotate 按清单自己的格式写回，不能再给 --format";
    if (a.output.empty()) return "--annotate 需要 --output OUT";
    const std::string& file = a.positional[1];
    // An empty answer means the list's kind cannot take results back; PDF and HTML get their own
    // message.
    const std::string back = write_back_extension(file);
    if (back.empty()) {
        const std::string extension = lowered_extension(file);
        if (extension == "pdf" || extension == "html" || extension == "htm")
            return "--annotate 不能写回 ." + extension + " 文件：PDF 和网页里加不了批注；" +
                   "请用 Word 文档原稿（.docx），或用 --output 导出结果";
        return "--annotate 只能写回 .xlsx、.csv、.tsv 清单或 .docx 文档，不能写回 " +
               text::one_line(file);
    }
    if (a.comment_all && lowered_extension(file) != "docx")
        return "--comment-all 只用于给 .docx 文档加批注";
    // The output's extension must be the one write_back_extension gives. The words "like the list"
    // are said only when that is the list's own extension.
    if (lowered_extension(a.output) != back) {
        return "--annotate 的 --output 须" +
               std::string(back == lowered_extension(file) ? "与清单一样" : "") + "是 ." + back +
               " 文件";
    }
    return {};
}

// Writes, then closes standard output, so a failure while flushing is also reported; the first
// failure found sets the message and kExitWriteFailed.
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
    // store_path picks the default path when --store is absent; any message from the open is
    // printed whatever the outcome.
    if (a.no_store) return nullptr;
    store::Store::Opened opened = store::Store::open(store::store_path(a.store));
    if (!opened.message.empty()) std::fprintf(stderr, "stdcheck: %s\n", opened.message.c_str());
    return std::shared_ptr<store::Store>(std::move(opened.store));
}

// A one-row run of the batch's engine: the same store, tries and pace, and
// the batch's exit codes, with why on standard error when the site gave no answer.
int run_query(Runtime& runtime, const std::string& number_utf8, const BatchOptions& options) {
    // The run is ended with task_ended before its reply times are read for the slow-site line.
    const std::shared_ptr<BatchRun> run = single_run(runtime, options);
    const QueryOutcome outcome =
        answer_query(*run, text::utf8_to_gbk(number_utf8), options.literal);
    run->task_ended();
    if (const std::string slow = slow_site_line(run->reply_times()); !slow.empty())
        std::fprintf(stderr, "stdcheck: %s\n", slow.c_str());
    if (options.store) {
        if (const std::string why = options.store->take_message(); !why.empty())
            std::fprintf(stderr, "stdcheck: %s\n", why.c_str());
    }
    // A leading CRLF is prepended, so once line ends become LF the report starts with a blank
    // line. The text is turned from GBK to UTF-8, then escaped.
    const int code =
        print(text::escape_report(text::crlf_to_lf(text::gbk_to_utf8("\r\n" + outcome.report))));
    // A failed write outranks the unanswered code: the report was not delivered, so that is what
    // the exit code says.
    if (code != kExitOk) return code;
    if (!outcome.unanswered.empty()) {
        std::fprintf(stderr, "stdcheck: %s\n",
                     text::one_line(text::gbk_to_utf8(outcome.unanswered)).c_str());
        return kExitUnanswered;
    }
    // kExitNothingFound only when the query was read as a title and the site listed no standard; a
    // number with no match still exits 0.
    return outcome.title && outcome.matches.empty() ? kExitNothingFound : kExitOk;
}

// The store is only read: a path with no store there has no history, and
// none is made for it.
int run_history(const Arguments& a) {
    // Checks with stat first whether a file is there; with none, check_history gets a null store.
    const std::string path = store::store_path(a.store);
    std::shared_ptr<store::Store> kept;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        store::Store::Opened opened = store::Store::open(path);
        if (!opened.message.empty()) std::fprintf(stderr, "stdcheck: %s\n", opened.message.c_str());
        // A store that is there but cannot be opened ends with kExitUsage, not with an empty
        // history.
        if (!opened.store) return kExitUsage;
        kept = std::move(opened.store);
    }
    const CheckHistory history = check_history(kept.get(), a.positional[1], a.options.literal);
    std::string text;
    for (const std::string& line : history.lines)
        text += line + "\n";
    if (kept) {
        // A store error raised while reading makes the history doubtful, so nothing is printed and
        // the exit is kExitUsage.
        if (const std::string why = kept->take_message(); !why.empty()) {
            std::fprintf(stderr, "stdcheck: %s\n", why.c_str());
            return kExitUsage;
        }
    }
    return print(text::escape_report(text));
}

}  // namespace

// Any parse error or command-only option gives nullopt, and run_command_line then reports or runs
// it. Giving --store and --no-store together does too, so the command line can refuse that pair.
std::optional<WindowOptions> window_options(int argc, char** argv) {
    Arguments a;
    if (!parse(argc, argv, a).empty() || a.help || a.version || !a.positional.empty() || a.format ||
        !a.output.empty() || a.annotate || a.comment_all || a.options.literal ||
        (a.store && a.no_store) || !a.reports.empty() || a.fail_on || a.notify || a.every ||
        a.list || a.remove || !a.sheets.empty() || a.deadline_given)
        return std::nullopt;
    WindowOptions w;
    // host may come from STDCHECK_HOST as well as from --host; either one replaces the window's
    // saved site.
    if (a.host) w.host = *a.host;
    if (a.speed_given) w.speed = a.speed;
    if (a.retries_given) w.retries = a.options.retries;
    if (a.max_age_given) w.max_age = a.options.max_age;
    w.store = a.store;
    w.no_store = a.no_store;
    return w;
}

// Checks run in this order: parse errors, --help and --version, conflicting store options, the
// command name, schedule, then history, and last query and batch.
int run_command_line(int argc, char** argv, pool::ThreadStarter starter, Notifier notifier) {
    Arguments a;
    if (const std::string why = parse(argc, argv, a); !why.empty()) return usage_error(why);
    if (a.help) return print(kUsage);
    if (a.version) return print(std::string("stdcheck ") + STDCHECK_VERSION + "\n");
    // Before the command is asked for: the window would take these too.
    if (a.store && a.no_store) return usage_error("--store 和 --no-store 不能同时给");
    if (a.positional.empty()) return usage_error("缺少命令：query、batch、history 或 schedule");
    const std::string& name = a.positional[0];
    if (name != "query" && name != "batch" && name != "history" && name != "schedule")
        return usage_error("不认识的命令 " + text::one_line(name));
    // Refused for every other command before any of their own checks run.
    if (a.list || a.remove || a.every) {
        if (name != "schedule") return usage_error("--every、--list 和 --remove 只用于 schedule");
    }
    if (name == "schedule") {
        if (a.positional.size() > 2)
            return usage_error("多余的参数 " + text::one_line(a.positional[2]));
        // Anything schedule cannot record for its timer is refused rather than ignored.
        if (a.format || !a.output.empty() || a.no_store || a.notify || a.speed_given ||
            a.retries_given || a.options.literal || a.deadline_given)
            return usage_error(
                "schedule 只接受 FILE、--every、--annotate、--host、--store、--sheet、--max-age、"
                "--list 和 --remove");
        ScheduleCommand command{a.positional.size() > 1 ? a.positional[1] : std::string(),
                                a.every.value_or(schedule::kDefaultEvery), a.annotate, a.list,
                                a.remove};
        // The timer's runs see neither STDCHECK_HOST nor STDCHECK_STORE: a
        // new schedule keeps what they name, as if given.
        const bool adding = !a.list && !a.remove;
        // For --list and --remove the host is set only when --host was typed; a new schedule
        // always records one, "" when none is known.
        if (a.host_given || adding) command.host = a.host.value_or("");
        // The store path is resolved now, with the variable still in effect, so the timer runs use
        // the same file.
        if (a.store || (adding && std::getenv(store::kStoreEnvironment) != nullptr))
            command.store = store::store_path(a.store);
        command.sheets = a.sheets;
        if (a.max_age_given) command.max_age = store::max_age_text(a.options.max_age);
        if (const std::string why = schedule_usage(command); !why.empty()) return usage_error(why);
        return run_schedule_command(command);
    }
    // Checked before the positional count, so "query --notify" is told about --notify first.
    if (a.notify && name != "batch") return usage_error("--notify 只用于 batch");
    if (a.positional.size() < 2) {
        return usage_error(name +
                           (name == "batch" ? " 需要清单文件 FILE" : " 需要标准编号 NUMBER"));
    }
    if (a.positional.size() > 2)
        return usage_error("多余的参数 " + text::one_line(a.positional[2]));
    // --report and --fail-on are not in this check and pass through to history unused.
    if (name == "history") {
        if (a.format || !a.output.empty() || a.annotate || a.comment_all || !a.sheets.empty() ||
            a.no_store || a.speed_given || a.retries_given || a.max_age_given || a.deadline_given)
            return usage_error("history 只接受 NUMBER、--store PATH 和 --literal");
        return run_history(a);
    }
    if (name == "query" && (a.format || !a.output.empty())) {
        return usage_error("--format 和 --output 只用于 batch");
    }
    if (name == "query" && !a.sheets.empty()) return usage_error("--sheet 只用于 batch");
    if (name == "query" && (!a.reports.empty() || a.fail_on))
        return usage_error("--report 和 --fail-on 只用于 batch");
    // comment_all needs annotate for any command; annotate_usage then limits both to batch.
    if (a.comment_all && !a.annotate) return usage_error("--comment-all 需要 --annotate");
    // --annotate refuses --format, so on that path format stays empty and becomes TSV at the next
    // step; otherwise resolve_format settles it from --output.
    if (a.annotate) {
        if (const std::string why = annotate_usage(a); !why.empty()) return usage_error(why);
    } else if (const std::string why = resolve_format(a); !why.empty()) {
        return usage_error(why);
    }
    const ExportFormat format = a.format.value_or(ExportFormat::kTsv);
    if (format == ExportFormat::kXlsx && a.output.empty()) {
        return usage_error("--format xlsx 需要 --output FILE");
    }

    // Aggregate order follows BatchCommand's fields. numbers, sources and register_source are left
    // empty for prepare_batch_command to fill, and notify is set just below.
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
                       a.reports,
                       a.fail_on.value_or(FailOn{}),
                       {},
                       a.comment_all};
    // The fallback notifier returns a message instead of sending, so --notify still reports
    // something in builds without a desktop.
    if (a.notify) {
        // A program built without a desktop says so when it would have told.
        batch.notify = notifier ? std::move(notifier) : [](const std::string&, const std::string&) {
            return std::string("本程序不带桌面通知，未发送");
        };
    }
    // Query skips prepare_batch_command, so it reads no list and installs no Ctrl+C watcher.
    if (name == "batch") {
        // Before any thread starts: every thread then leaves the signals to the watcher.
        if (const int code = prepare_batch_command(batch, starter); code != 0) return code;
    }
    // Opened only after prepare_batch_command succeeds, so a refused list exits before the store
    // is touched.
    batch.options.store = open_store(a);

    // No window: the pool waits on its plain pump, and the in-memory form's
    // list operations run directly on whichever thread calls them. The batch
    // has waited for its tasks by the time the runtime goes; a task that
    // still ran would hold the pool and the site it uses.
    Runtime runtime(Runtime::Options{nullptr, a.host.value_or(text::Text()), true});
    // Only a non-empty starter replaces the pool's own way of starting threads.
    if (starter) runtime.pool().set_thread_starter(std::move(starter));
    // Query uses only batch.options from the BatchCommand built above; batch uses all of it.
    return name == "query" ? run_query(runtime, a.positional[1], batch.options)
                           : run_batch_command(runtime, batch);
}

}  // namespace stdcheck
