// The stdcheck program's commands, run as a separate process against the stand-in site.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/exit_codes.h"
#include "store/clock.h"
#include "tests/store/store_fixture.h"
#include "tests/support/export_support.h"
#include "tests/support/raw_listener.h"
#include "tests/support/run_program.h"
#include "tools/search_site/search_site.h"

namespace {

using testsupport::Outcome;

// Whatever a run is given, the default store is never the user's.
const bool kDataHomeSet = [] {
    const std::string home = ::testing::TempDir() + "cli_data_" + std::to_string(::getpid());
    return ::setenv("XDG_DATA_HOME", home.c_str(), 1) == 0 && ::unsetenv("STDCHECK_STORE") == 0;
}();

// Every run keeps its answers in a store of its own unless the test names
// one: runs must not answer each other.
Outcome run_isolated(const std::string& program, std::vector<std::string> args,
                     testsupport::RunOptions options = {}) {
    static int runs = 0;
    const std::string scratch = ::testing::TempDir() + "cli_store_" + std::to_string(::getpid()) +
                                "_" + std::to_string(++runs);
    options.env.try_emplace("STDCHECK_STORE", scratch + ".sqlite");
    options.env.try_emplace("XDG_DATA_HOME", scratch);
    return testsupport::run_program(program, std::move(args), options);
}

Outcome run_stdcheck(std::vector<std::string> args, bool with_host_env = false,
                     const std::string& host = "") {
    testsupport::RunOptions options;
    options.env["STDCHECK_HOST"] =
        with_host_env ? std::optional<std::string>(host) : std::optional<std::string>();
    return run_isolated(STDCHECK_BINARY, std::move(args), options);
}

class CommandLine : public ::testing::Test {
  protected:
    std::string file(const std::string& bytes) {
        // One file per test: ctest runs tests side by side.
        const std::string path =
            ::testing::TempDir() + "cli_" + std::to_string(::getpid()) + ".txt";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    search_site::SearchSite site_;
};

TEST_F(CommandLine, QueryPrintsTheReportWithLineFeeds) {
    const Outcome o = run_stdcheck({"query", "GB/T50001-2017", "--host", site_.host()});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out,
              "\n标准状态：现行\n\n标准编号：GB/T "
              "50001-2017\n\n标准名称：房屋建筑制图统一标准\n\n查询结果网页：http://" +
                  site_.host() + "/s.jsp?keyword=GBT50001&pageNum=1\n\n");
    EXPECT_EQ(o.err, "");
}

// A text without a standard number is searched as a title: the site's
// matches listed, the current ones first; exit 0 when it found some, 1 when
// none, 3 when the site did not answer. --literal keeps the written report.
TEST_F(CommandLine, QueryByTitle) {
    const std::string url = "http://" + site_.host() + "/s.jsp?keyword=";
    const struct {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string out;
        std::string err = "";
    } cases[] = {
        {"found",
         {"query", "建筑设计防火规范", "--host", site_.host()},
         0,
         "\n按名称“建筑设计防火规范”找到 2 项标准：\n\n"
         "GB 50016-2014(2018年版)　建筑设计防火规范　现行　实施日期：2018-10-01\n\n"
         "GB 50016-2006　建筑设计防火规范　作废　实施日期：2006-12-01\n\n"
         "查询结果网页：" +
             url + "%BD%A8%D6%FE%C9%E8%BC%C6%B7%C0%BB%F0%B9%E6%B7%B6&pageNum=1\n\n"},
        {"nothing_found",
         {"query", "没有这个规范", "--host", site_.host()},
         1,
         "\n按名称“没有这个规范”没有找到标准\n\n请查看查询结果网页：" + url +
             "%C3%BB%D3%D0%D5%E2%B8%F6%B9%E6%B7%B6&pageNum=1\n\n"},
        // Taken as written, the title's bytes go unescaped: the site refuses them.
        {"literal",
         {"query", "建筑设计防火规范", "--literal", "--host", site_.host()},
         3,
         "\n状态未知\n\n请查看查询结果网页：" + url + "建筑设计防火&pageNum=1\n\n",
         "stdcheck: 查询失败：HTTP 400\n"},
        {"no_site",
         {"query", "建筑设计防火规范", "--host", "127.0.0.1:1"},
         3,
         "\n状态未知\n\n无法连接网站 127.0.0.1:1\n\n请查看查询结果网页：http://127.0.0.1:1/s.jsp?"
         "keyword=%BD%A8%D6%FE%C9%E8%BC%C6%B7%C0%BB%F0%B9%E6%B7%B6&pageNum=1\n\n",
         "stdcheck: 无法连接网站 127.0.0.1:1\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = run_stdcheck(c.args);
        EXPECT_EQ(o.code, c.code) << c.name << ": " << o.err;
        EXPECT_EQ(o.out, c.out) << c.name;
        EXPECT_EQ(o.err, c.err) << c.name;
    }
    site_.set_fault_for_all({search_site::FaultKind::kOtherLayout});
    const Outcome o = run_stdcheck({"query", "建筑设计防火规范", "--host", site_.host()});
    EXPECT_EQ(o.code, 3);
    EXPECT_EQ(o.err, "stdcheck: 网站返回的页面无法识别\n");
}

// The site's trailing full-width space is not printed, but for the written
// report under --literal, which keeps the site's text as it was.
TEST_F(CommandLine, TheSitesTrailingSpacesAreLeftOut) {
    const struct {
        std::vector<std::string> more;
        const char* number_line;
    } cases[] = {
        {{}, "\n标准编号：GB/T 50104-2010\n\n"},
        {{"--literal"}, "\n标准编号：GB/T 50104-2010　\n\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"query", "GB/T50104-2010", "--host", site_.host()};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const Outcome o = run_stdcheck(args);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_NE(o.out.find(c.number_line), std::string::npos) << o.out;
    }
    const std::string list = file("GB/T 50104-2010\r\n");
    const Outcome o = run_stdcheck({"batch", list, "--format", "json", "--host", site_.host()});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("\"latest_number\": \"GB/T 50104-2010\""), std::string::npos) << o.out;
    // The batch taken as written writes the site's text as it came, byte for byte.
    const Outcome literal = run_stdcheck({"batch", list, "--literal", "--host", site_.host()});
    EXPECT_EQ(literal.code, 0) << literal.err;
    EXPECT_EQ(literal.out,
              "序号\t待查标准编号\t是否现行\t最新标准编号\t最新标准名称\n"
              "1\tGB/T 50104-2010\t现行\tGB/T 50104-2010　\t建筑制图标准\n");
}

// STDCHECK_HOST reads as --host does, URL forms included, and --host wins.
TEST_F(CommandLine, HostFromTheEnvironment) {
    const std::string answered =
        "\n标准状态：现行\n\n标准编号：GB/T 50001-2017\n\n标准名称：房屋建筑制图统一标准\n\n"
        "查询结果网页：http://" +
        site_.host() + "/s.jsp?keyword=GBT50001&pageNum=1\n\n";
    const struct {
        const char* name;
        std::string env;
        std::vector<std::string> more;
    } cases[] = {
        {"host:port", site_.host(), {}},
        {"the site's root as a URL", "HTTP://" + site_.host() + "/", {}},
        {"--host over a bad one", "nowhere:99999", {"--host", site_.host()}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"query", "GB/T50001-2017"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const Outcome o = run_stdcheck(args, true, c.env);
        EXPECT_EQ(o.code, 0) << c.name << ": " << o.err;
        EXPECT_EQ(o.out, answered) << c.name;
    }
    // A value that does not read is a usage error, in the window's case too.
    site_.clear_requests();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"query", "GB50045-1995"}, std::vector<std::string>{}}) {
        const Outcome o = run_stdcheck(args, true, "https://" + site_.host() + "/");
        EXPECT_EQ(o.code, 2) << args.size();
        EXPECT_EQ(o.err.rfind("stdcheck: STDCHECK_HOST：不支持 https://", 0), 0u) << o.err;
        EXPECT_TRUE(site_.requests().empty());
    }
}

// With no retries the batch is the written one; the default tries again only
// where the site gave no answer, which this list never meets.
TEST_F(CommandLine, BatchPrintsEveryRowInOrder) {
    const std::string path =
        file("GB/T50001-2017\r\nGB/T50001-2010\r\nGB/T99999-2020\r\nGB/T 50104-2010\r\n");
    for (const std::vector<std::string>& retries :
         {std::vector<std::string>{}, std::vector<std::string>{"--retries", "0"}}) {
        std::vector<std::string> args = {"batch", path, "--speed", "3", "--host", site_.host()};
        args.insert(args.end(), retries.begin(), retries.end());
        const Outcome o = run_stdcheck(args);
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.out,
                  "序号\t待查标准编号\t是否现行\t最新标准编号\t最新标准名称\n"
                  "1\tGB/T50001-2017\t现行\tGB/T 50001-2017\t房屋建筑制图统一标准\n"
                  "2\tGB/T50001-2010\t有新标准\tGB/T 50001-2017\t房屋建筑制图统一标准\n"
                  "3\tGB/T99999-2020\t未知\t\t\n"
                  "4\tGB/T 50104-2010\t现行\tGB/T 50104-2010\t建筑制图标准\n");
    }
}

// A list without a number is refused like one that cannot be read: nothing
// is checked, and nothing is written over an earlier result.
TEST_F(CommandLine, AListWithoutNumbersIsOneLineAndExitCodeTwo) {
    const std::string output = ::testing::TempDir() + "cli_kept_" + std::to_string(::getpid());
    std::ofstream(output) << "earlier";
    for (const char* bytes : {"", "\r\n  \r\n\r\n"}) {
        const std::string path = file(bytes);
        const Outcome o = run_stdcheck(
            {"batch", path, "--format", "csv", "--output", output, "--host", site_.host()});
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.err, "stdcheck: " + path + " 中没有找到标准编号\n");
        EXPECT_EQ(o.out, "");
    }
    std::ifstream kept(output);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");
    EXPECT_TRUE(site_.requests().empty());
}

struct StopCase {
    const char* name;
    int signal;
    int code;
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineStop : public ::testing::TestWithParam<StopCase> {
  protected:
    search_site::SearchSite site_;
};

// Ctrl+C, SIGTERM and SIGHUP each stop launching, let the lookup under way
// end, write what was checked, leave no temporary file, and exit 128 + the signal.
TEST_P(CommandLineStop, StopsTheBatchAndWritesWhatWasChecked) {
    const std::string dir = ::testing::TempDir() + "cli_stop_" + std::to_string(::getpid());
    ::mkdir(dir.c_str(), 0700);
    const std::string list = dir + "/list.txt";
    std::ofstream(list, std::ios::binary)
        << "GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\nGB50045-1995\r\n"
           "GB/T50104-2010\r\n";
    site_.set_latency(100);
    testsupport::RunOptions options;
    options.interrupt_signal = GetParam().signal;
    options.interrupts = {[this] { return site_.requests().size() >= 2; }};
    const std::string out = dir + "/out.tsv";
    for (const bool to_file : {false, true}) {
        site_.clear_requests();
        std::vector<std::string> args = {"batch", list, "--speed", "1", "--host", site_.host()};
        if (to_file) args.insert(args.end(), {"--output", out});
        const Outcome o = run_isolated(STDCHECK_BINARY, args, options);
        EXPECT_EQ(o.code, GetParam().code) << o.err;
        EXPECT_LE(site_.requests().size(), 3u);  // the lookup under way ends; nothing after it
        std::string written = o.out;
        if (to_file) {
            std::ifstream in(out, std::ios::binary);
            written.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::string rows = written.substr(written.find('\n') + 1);
        EXPECT_NE(rows.find("1\tGB/T50001-2010\t有新标准\tGB/T 50001-2017\t"), std::string::npos)
            << written;
        EXPECT_NE(rows.find("5\tGB50045-1995\t\t\t\n6\tGB/T50104-2010\t\t\t\n"), std::string::npos)
            << written;
    }
    ::unlink(out.c_str());
    ::unlink(list.c_str());
    EXPECT_EQ(::rmdir(dir.c_str()), 0) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, CommandLineStop,
                         ::testing::Values(StopCase{"ctrl_c", SIGINT, 130},
                                           StopCase{"sigterm", SIGTERM, 143},
                                           StopCase{"sighup", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop that comes while the last row is under way leaves nothing unchecked:
// the list is whole, and the exit code says so.
TEST_F(CommandLine, AStopDuringTheLastLookupEndsWithEveryRowAndExitCodeZero) {
    site_.set_latency(300);
    testsupport::RunOptions options;
    options.interrupts = {[this] { return site_.requests().size() >= 1; }};
    const Outcome o = run_isolated(
        STDCHECK_BINARY, {"batch", file("GB/T50001-2010\r\n"), "--host", site_.host()}, options);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("1\tGB/T50001-2010\t有新标准\t"), std::string::npos) << o.out;
}

TEST_F(CommandLine, ASecondCtrlCEndsAtOnce) {
    site_.set_fault_for_all(
        {search_site::FaultKind::kStall, 0});  // the lookup never ends by itself
    testsupport::RunOptions options;
    // Two signals sent back to back merge into one; a user's second press comes later.
    auto first_at = std::chrono::steady_clock::time_point::max();
    options.interrupts = {[&] {
                              if (site_.requests().empty()) return false;
                              first_at = std::chrono::steady_clock::now();
                              return true;
                          },
                          [&] {
                              return std::chrono::steady_clock::now() >
                                     first_at + std::chrono::milliseconds(300);
                          }};
    options.limit = std::chrono::seconds(20);
    const Outcome o = run_isolated(
        STDCHECK_BINARY, {"batch", file("GB/T50001-2010\r\n"), "--host", site_.host()}, options);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.code, 130) << o.err;
    EXPECT_EQ(o.out, "");  // nothing printed: it did not wait for the lookup
}

// On a terminal, stderr shows the counts as rows come in, also while the
// pool is still launching (speed 1 launches the last row only at the end).
TEST_F(CommandLine, ProgressOnATerminalMovesFromTheFirstRows) {
    const std::string path =
        file("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\n");
    site_.set_latency(300);
    testsupport::RunOptions options;
    options.stderr_terminal = true;
    const Outcome o = run_isolated(
        STDCHECK_BINARY, {"batch", path, "--speed", "1", "--host", site_.host()}, options);
    EXPECT_EQ(o.code, 0) << o.err;
    bool part_way = false;
    for (const char* line : {"已查 1/4", "已查 2/4", "已查 3/4"})
        part_way = part_way || o.err.find(line) != std::string::npos;
    EXPECT_TRUE(part_way) << o.err;
    EXPECT_NE(o.err.find("已查 4/4　现行 2　有新标准 2　未知 0"), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("已查"), std::string::npos);  // the list on stdout stays clean
}

struct TerminalCase {
    const char* name;
    const char* command;
};

// The site's bytes reach the terminal only as text: a title that would
// retitle and clear the terminal is written out.
TEST(CommandLineTerminal, ControlCharactersFromTheSiteAreWrittenOut) {
    search_site::SearchSite::Options site_options;
    site_options.fixtures = {{"GBT1", "GB/T 1-2020", "标题\x1b]0;pwned\x07\x1b[2J\xc2\x9b",
                              "2020-01-01", "部门", "现行"}};
    search_site::SearchSite site(site_options);
    const std::string path =
        ::testing::TempDir() + "cli_ctl_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path, std::ios::binary) << "GB/T1-2020";
    for (const TerminalCase c : {TerminalCase{"query", "GB/T1-2020"}, TerminalCase{"batch", ""}}) {
        const Outcome o = run_stdcheck(
            {c.name, std::string(c.name) == "query" ? c.command : path, "--host", site.host()});
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.out.find('\x1b'), std::string::npos) << c.name;
        EXPECT_EQ(o.out.find('\x07'), std::string::npos) << c.name;
        EXPECT_NE(o.out.find("标题\\x1B]0;pwned\\x07\\x1B[2J"), std::string::npos) << o.out;
    }
    // CSV has no escapes: on a terminal the controls are written out, into a
    // pipe (a file, a program) they stay the site's text.
    for (const bool terminal : {true, false}) {
        testsupport::RunOptions options;
        options.stdout_terminal = terminal;
        const Outcome o = run_isolated(
            STDCHECK_BINARY, {"batch", path, "--format", "csv", "--host", site.host()}, options);
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.out.find('\x1b') == std::string::npos, terminal) << o.out;
        EXPECT_EQ(o.out.find("标题\\x1B]0;pwned\\x07") != std::string::npos, terminal) << o.out;
    }
}

TEST_F(CommandLine, BatchEscapesCellsThatHoldSeparators) {
    // Lines end at any line break now, so only a tab and a backslash stay in a cell.
    const Outcome o = run_stdcheck({"batch", file("a\tb\\c"), "--literal", "--host", site_.host()});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find("\n1\ta\\tb\\\\c\t"), std::string::npos) << o.out;
}

// A title the site sends that a spreadsheet would run as a formula is text in
// the TSV list wherever it goes, as in CSV; --literal writes it as it came.
TEST_F(CommandLine, TsvNeverHandsASpreadsheetAFormula) {
    search_site::SearchSite::Options options;
    options.fixtures = {{"GBT50001", "GB/T 50001-2017", "=cmd|' /C calc'!A0", "2017-09-27",
                         "住房和城乡建设部", "现行"}};
    search_site::SearchSite site(options);
    const std::string list = file("GB/T50001-2017\r\n");
    const std::string out = ::testing::TempDir() + "cli_formula_" + std::to_string(::getpid());
    const std::string row = "\n1\tGB/T50001-2017\t现行\tGB/T 50001-2017\t";
    const struct {
        const char* name;
        std::vector<std::string> more;
        std::string output;  // "": standard output
        std::string title;
    } cases[] = {
        {"standard_output", {}, "", "'=cmd|' /C calc'!A0"},
        {"tsv_file", {}, out + ".tsv", "'=cmd|' /C calc'!A0"},
        {"txt_file", {}, out + ".txt", "'=cmd|' /C calc'!A0"},
        {"literal", {"--literal"}, "", "=cmd|' /C calc'!A0"},
        {"literal_file", {"--literal"}, out + ".tsv", "=cmd|' /C calc'!A0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"batch", list, "--host", site.host()};
        args.insert(args.end(), c.more.begin(), c.more.end());
        if (!c.output.empty()) args.insert(args.end(), {"--output", c.output});
        const Outcome o = run_stdcheck(args);
        EXPECT_EQ(o.code, 0) << c.name << ": " << o.err;
        const std::string written = c.output.empty() ? o.out : storetest::read_file(c.output);
        EXPECT_NE(written.find(row + c.title + "\n"), std::string::npos)
            << c.name << ": " << written;
        if (!c.output.empty()) std::filesystem::remove(c.output);
    }
}

// The formats other than TSV, read back by Python's own readers.
TEST_F(CommandLine, BatchHandsTheListOnAsJsonCsvOrAWorkbook) {
    const std::string list = file("GB/T50001-2010\r\nGB/T99999-2020\r\n");
    const std::vector<std::string> base = {"batch", list, "--host", site_.host()};
    auto with = [&base](std::vector<std::string> more) {
        std::vector<std::string> args = base;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };

    Outcome o = run_stdcheck(with({"--format", "json"}));
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out.front(), '[');
    EXPECT_NE(o.out.find("\"edition_status\": \"被代替\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"http_status\": 200"), std::string::npos) << o.out;

    o = run_stdcheck(with({"--format", "csv"}));
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out.rfind("\xEF\xBB\xBF序号,待查标准编号,是否现行", 0), 0u) << o.out;

    const std::string book = ::testing::TempDir() + "cli_" + std::to_string(::getpid()) + ".xlsx";
    o = run_stdcheck(with({"--format", "xlsx", "--output", book}));
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    const exporttest::Facts sheet = exporttest::read_back("xlsx", book);
    EXPECT_EQ(sheet.get("text", "C2"), "有新标准");
    EXPECT_EQ(sheet.get("text", "H2"), "被代替");
    EXPECT_EQ(sheet.get("text", "C3"), "未知");
    EXPECT_EQ(sheet.get("text", "I3"), "网站未列出现行版本");

    const std::string tsv = ::testing::TempDir() + "cli_" + std::to_string(::getpid()) + ".tsv";
    o = run_stdcheck(with({"--output", tsv}));
    ASSERT_EQ(o.code, 0) << o.err;
    std::ifstream written(tsv, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(written)), {});
    EXPECT_EQ(content, run_stdcheck(base).out);  // the same list as on standard output
}

TEST_F(CommandLine, AnOutputThatCannotBeWrittenIsToldBeforeTheBatchRuns) {
    const Outcome o =
        run_stdcheck({"batch", file("GB/T50001-2010\r\n"), "--output", "/nonexistent/dir/out.xlsx",
                      "--format", "xlsx", "--host", site_.host()});
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err.rfind("stdcheck: 无法写入 /nonexistent/dir/out.xlsx：", 0), 0u) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1);
    EXPECT_TRUE(site_.requests().empty());
}

// A list that can be read only once: standard input and a named pipe.
TEST_F(CommandLine, BatchReadsStandardInputAndAPipe) {
    testsupport::RunOptions options;
    options.input = "GB/T50001-2017\nGB50016-2014\n";
    Outcome o = run_isolated(STDCHECK_BINARY, {"batch", "-", "--host", site_.host()}, options);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("2\tGB50016-2014\t现行\t"), std::string::npos) << o.out;

    const std::string fifo = ::testing::TempDir() + "cli_fifo_" + std::to_string(::getpid());
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&fifo] { std::ofstream(fifo, std::ios::binary) << "GB50016-2014\r\n"; });
    o = run_stdcheck({"batch", fifo, "--host", site_.host()});
    writer.join();
    ::unlink(fifo.c_str());
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("1\tGB50016-2014\t现行\t"), std::string::npos) << o.out;
}

TEST_F(CommandLine, AListFileOverTheCapIsRefused) {
    const std::string path = file("");
    ASSERT_EQ(::truncate(path.c_str(), (std::int64_t{256} << 20) + 1), 0);  // sparse
    const Outcome o = run_stdcheck({"batch", path, "--host", site_.host()});
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_NE(o.err.find("无法读取"), std::string::npos) << o.err;
    ::truncate(path.c_str(), 0);
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    // What the line must name, so that a case cannot pass on another
    // error (the missing list file "x" is one as well).
    const char* says = "";
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineErrors, OneLineOnStderrAndExitCodeTwo) {
    const Outcome o = run_stdcheck(GetParam().args);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, "");
    ASSERT_FALSE(o.err.empty());
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_EQ(o.err.rfind("stdcheck: ", 0), 0u);
    EXPECT_NE(o.err.find(GetParam().says), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrors,
    ::testing::Values(
        ErrorCase{"unknown_option", {"--bogus"}}, ErrorCase{"unknown_command", {"check", "x"}},
        ErrorCase{"query_without_number", {"query"}}, ErrorCase{"batch_without_file", {"batch"}},
        ErrorCase{"history_without_number", {"history"}, "history 需要标准编号 NUMBER"},
        ErrorCase{"output_for_history", {"history", "x", "--output", "o.tsv"}, "history 只接受"},
        ErrorCase{"host_without_value", {"query", "x", "--host"}},
        ErrorCase{"unreadable_file", {"batch", "/nonexistent/numbers.txt"}},
        ErrorCase{"directory", {"batch", "/"}}, ErrorCase{"extra_argument", {"query", "a", "b"}},
        ErrorCase{"retries_not_a_number", {"batch", "x", "--retries", "two"}, "--retries"},
        ErrorCase{"retries_negative", {"batch", "x", "--retries", "-1"}, "--retries"},
        ErrorCase{"retries_too_many", {"batch", "x", "--retries", "101"}, "--retries"},
        ErrorCase{"unknown_format", {"batch", "x", "--format", "xls"}, "--format"},
        ErrorCase{"xlsx_to_standard_output", {"batch", "x", "--format", "xlsx"}, "--output"},
        ErrorCase{"format_for_query", {"query", "x", "--format", "json"}, "--format"},
        ErrorCase{"speed_zero", {"batch", "x", "--speed", "0"}, "--speed"},
        ErrorCase{"speed_past_the_most", {"batch", "x", "--speed", "65"}, "--speed"},
        ErrorCase{"speed_not_a_number", {"batch", "x", "--speed", "fast"}, "--speed"},
        ErrorCase{"speed_negative", {"batch", "x", "--speed", "-3"}, "--speed"},
        ErrorCase{"host_https", {"query", "x", "--host", "https://127.0.0.1:8080/"}, "https"},
        ErrorCase{"host_other_scheme", {"query", "x", "--host", "ftp://127.0.0.1"}, "--host"},
        ErrorCase{
            "host_with_a_path", {"query", "x", "--host", "http://127.0.0.1/search"}, "--host"},
        ErrorCase{"host_bad_port", {"query", "x", "--host", "127.0.0.1:99999"}, "--host"},
        ErrorCase{"host_with_a_space", {"query", "x", "--host", "a b"}, "--host"},
        ErrorCase{"extension_against_format",
                  {"batch", "x", "--output", "o.csv", "--format", "json"},
                  ".csv"},
        ErrorCase{"txt_against_format",
                  {"batch", "x", "--output", "o.txt", "--format", "xlsx"},
                  "--format"},
        ErrorCase{"unknown_extension", {"batch", "x", "--output", "o.doc"}, "--format"},
        ErrorCase{"no_extension", {"batch", "x", "--output", "results"}, "--format"},
        ErrorCase{"max_age_without_unit", {"batch", "x", "--max-age", "7"}, "--max-age"},
        ErrorCase{"max_age_unknown_unit", {"batch", "x", "--max-age", "7w"}, "--max-age"},
        ErrorCase{"max_age_negative", {"batch", "x", "--max-age", "-1h"}, "--max-age"},
        ErrorCase{"max_age_without_value", {"batch", "x", "--max-age"}, "--max-age"},
        ErrorCase{"store_and_no_store",
                  {"batch", "x", "--store", "s.sqlite", "--no-store"},
                  "--no-store"},
        ErrorCase{"store_and_no_store_for_the_window",
                  {"--store", "s.sqlite", "--no-store"},
                  "--store 和 --no-store 不能同时给"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineInfo, HelpAndVersion) {
    Outcome o = run_stdcheck({"--help"});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find("stdcheck batch FILE"), std::string::npos);
    for (const char* exit_code : {"  0      每个编号", "  1      输出写不成", "  2      用法错误",
                                  "  3      有查询", "  4      用了 --fail-on", "  128+n  信号"})
        EXPECT_NE(o.out.find(exit_code), std::string::npos) << exit_code;
    o = run_stdcheck({"--version"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out.rfind("stdcheck ", 0), 0u);
}

// --output without --format writes what the name says, in any case.
TEST_F(CommandLine, TheOutputsExtensionGivesTheFormat) {
    const std::string list = file("GB/T50001-2010\r\n");
    const struct {
        const char* name;
        const char* start;  // what the file begins with
    } cases[] = {
        {"out.xlsx", "PK\x03\x04"},
        {"OUT.XLSX", "PK\x03\x04"},
        {"out.csv", "\xEF\xBB\xBF序号,"},
        {"out.json", "[\n{\"index\": 1"},
        {"out.tsv", "序号\t"},
        {"out.txt", "序号\t"},
    };
    for (const auto& c : cases) {
        const std::string path =
            ::testing::TempDir() + "cli_" + std::to_string(::getpid()) + "_" + c.name;
        const Outcome o = run_stdcheck({"batch", list, "--output", path, "--host", site_.host()});
        EXPECT_EQ(o.code, 0) << c.name << ": " << o.err;
        std::ifstream in(path, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(content.rfind(c.start, 0), 0u) << c.name << ": " << content.substr(0, 20);
        ::unlink(path.c_str());
    }
}

// The host as a user copies it from a browser: the scheme and the slash go.
TEST_F(CommandLine, HostTakesAnHttpAddress) {
    for (const std::string& host :
         {site_.host(), "http://" + site_.host() + "/", "HTTP://" + site_.host()}) {
        const Outcome o = run_stdcheck({"query", "GB/T50001-2017", "--host", host});
        EXPECT_EQ(o.code, 0) << host << ": " << o.err;
        EXPECT_NE(o.out.find("查询结果网页：http://" + site_.host() + "/s.jsp?"), std::string::npos)
            << host << ": " << o.out;
    }
}

// A lookup the site did not answer, or refused after every try, is exit code
// 3; the rows are written all the same.
TEST_F(CommandLine, UnansweredLookupsAreExitCodeThree) {
    const std::string list = file("GB/T50001-2010\r\nGB50016-2014\r\n");
    const struct {
        const char* name;
        search_site::FaultKind kind;
    } cases[] = {{"refused", search_site::FaultKind::kStatus},
                 {"no_answer", search_site::FaultKind::kReset}};
    for (const auto& c : cases) {
        site_.set_fault_for_all({c.kind, 0});
        Outcome o = run_stdcheck({"batch", list, "--retries", "0", "--host", site_.host()});
        EXPECT_EQ(o.code, 3) << c.name << ": " << o.err;
        EXPECT_NE(o.out.find("2\tGB50016-2014\t未知\t"), std::string::npos) << c.name << o.out;
        // The query is a run of one row: the same code, and why on stderr.
        o = run_stdcheck({"query", "GB50016-2014", "--retries", "0", "--host", site_.host()});
        EXPECT_EQ(o.code, 3) << c.name << ": " << o.err;
        EXPECT_NE(o.out.find("状态未知"), std::string::npos) << c.name << o.out;
        EXPECT_EQ(o.err.rfind("stdcheck: ", 0), 0u) << c.name << ": " << o.err;
    }
    // A 未知 the site answered (no current edition listed) is an answer.
    site_.clear_faults();
    const Outcome o = run_stdcheck({"batch", file("GB/T99999-2020\r\n"), "--host", site_.host()});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("1\tGB/T99999-2020\t未知\t"), std::string::npos) << o.out;
}

// Standard error says why a run exits 3: each unanswered row by its place,
// number and reason, up to three, then how many more.
TEST_F(CommandLine, StandardErrorNamesTheUnansweredRows) {
    using search_site::FaultKind;
    const search_site::Fault server_error{FaultKind::kStatus, 0, 500, -1, false};
    site_.set_fault("GB50016", server_error);
    Outcome o = run_stdcheck({"batch", file("GB/T50001-2010\r\nGB50016-2014\r\n"), "--retries", "0",
                              "--no-store", "--host", site_.host()});
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_EQ(o.err, "stdcheck: 第2行 GB50016-2014：查询失败：HTTP 500\n");

    site_.set_fault_for_all(server_error);
    o = run_stdcheck({"batch",
                      file("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2020\r\n"
                           "JGJ3-2010\r\n"),
                      "--retries", "0", "--no-store", "--host", site_.host()});
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_EQ(o.err,
              "stdcheck: 第1行 GB/T50001-2010：查询失败：HTTP 500\n"
              "stdcheck: 第2行 GB50016-2014：查询失败：HTTP 500\n"
              "stdcheck: 第3行 JGJ/T98-2010：查询失败：HTTP 500\n"
              "stdcheck: 另有 2 行未得到答复\n");
}

// --deadline bounds the run's asking: once it is past no search goes out,
// the rows left read 未知 with why, one line says it and the run exits 3.
// 0 and nonsense are told apart from a bound.
TEST_F(CommandLine, TheDeadlineEndsTheAsking) {
    site_.set_latency(400);
    const std::string list = file(
        "GB/T50001-2010\r\nGB50016-2014\r\nJGJ3-2010\r\nJGJ/T98-2010\r\nGB/T1.1-2020\r\n"
        "GB/T50104-2010\r\n");
    const Outcome o = run_stdcheck(
        {"batch", list, "--speed", "1", "--deadline", "1s", "--no-store", "--host", site_.host()});
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_EQ(o.err, "stdcheck: 超过查询时限（1 秒），已停止询问\n");
    EXPECT_NE(o.out.find("6\tGB/T50104-2010\t未知\t"), std::string::npos) << o.out;
    EXPECT_LT(site_.requests().size(), 6u);

    const Outcome unbounded = run_stdcheck(
        {"batch", list, "--speed", "6", "--deadline", "0", "--no-store", "--host", site_.host()});
    EXPECT_EQ(unbounded.code, 0) << unbounded.err;
    const Outcome nonsense = run_stdcheck({"batch", list, "--deadline", "soon"});
    EXPECT_EQ(nonsense.code, 2);
    EXPECT_EQ(nonsense.err.rfind("stdcheck: --deadline：“soon”不是时长", 0), 0u) << nonsense.err;
}

// A row whose detail page the site did not give is unanswered, not merely
// unknown: exit 3 with why, from the batch and the query alike.
TEST_F(CommandLine, AFailedDetailPageIsUnanswered) {
    site_.set_detail_fault({search_site::FaultKind::kStatus500, 0});
    const std::string why = "无法打开 GBJ 16-87 的详细页：查询失败：HTTP 500";
    const Outcome batch =
        run_stdcheck({"batch", file("GBJ 16-87\r\n"), "--no-store", "--host", site_.host()});
    EXPECT_EQ(batch.code, 3) << batch.err;
    EXPECT_NE(batch.out.find("1\tGBJ 16-87\t未知\t"), std::string::npos) << batch.out;
    EXPECT_EQ(batch.err, "stdcheck: 第1行 GBJ 16-87：" + why + "\n");
    const Outcome query =
        run_stdcheck({"query", "GBJ 16-87", "--no-store", "--host", site_.host()});
    EXPECT_EQ(query.code, 3) << query.err;
    EXPECT_NE(query.out.find("\n状态未知\n\n" + why + "\n"), std::string::npos) << query.out;
    EXPECT_EQ(query.err, "stdcheck: " + why + "\n");
}

#ifdef STDCHECK_DESKTOP_NOTIFICATIONS
// A session bus that takes every connection and never says a word.
class SilentBus {
  public:
    explicit SilentBus(std::string path) : path_(std::move(path)) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        path_.copy(addr.sun_path, sizeof addr.sun_path - 1);
        ::unlink(path_.c_str());
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        thread_ = std::thread([this] {
            for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0;) {
                held_.push_back(c);
                ++accepted_;
            }
        });
    }
    ~SilentBus() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
        for (const int c : held_)
            ::close(c);
        ::unlink(path_.c_str());
    }
    std::string address() const { return "unix:path=" + path_; }
    int accepted() const { return accepted_; }

  private:
    std::string path_;
    int fd_ = -1;
    std::thread thread_;
    std::vector<int> held_;
    std::atomic<int> accepted_{0};
};

// Once everything is written the exit code is decided: a signal then ends
// the run at once, though the notification waits on a bus that never
// answers, and with that code, not as a run stopped.
TEST_F(CommandLine, ASignalAfterTheWorkIsDoneKeepsItsExitCode) {
    SilentBus bus(::testing::TempDir() + "silent_bus_" + std::to_string(::getpid()));
    const std::string report =
        ::testing::TempDir() + "cli_signal_" + std::to_string(::getpid()) + ".html";
    ::unlink(report.c_str());
    testsupport::RunOptions options;
    options.env["STDCHECK_HOST"] = std::nullopt;
    options.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    options.interrupt_signal = SIGTERM;
    options.interrupts = {
        [&] { return bus.accepted() > 0 && ::access(report.c_str(), F_OK) == 0; }};
    options.limit = std::chrono::seconds(30);
    const Outcome o = run_isolated(STDCHECK_BINARY,
                                   {"batch", file("GB/T50001-2010\r\n"), "--notify", "--report",
                                    report, "--host", site_.host()},
                                   options);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("1\tGB/T50001-2010\t有新标准\t"), std::string::npos) << o.out;
    ::unlink(report.c_str());
}
#endif

// A stopped site is told in one line on stderr, though it is no terminal,
// within a few tries, and the run is exit code 3.
TEST_F(CommandLine, AStoppedSiteIsToldAndExitCodeThree) {
    const std::string host = "127.0.0.1:" + std::to_string(testsupport::closed_port());
    const Outcome o = run_stdcheck(
        {"batch", file("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\n"), "--host", host});
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_NE(o.err.find("stdcheck: 无法连接网站 " + host + "\n"), std::string::npos) << o.err;
    EXPECT_NE(o.out.find("3\tJGJ/T98-2010\t未知\t"), std::string::npos) << o.out;
}

// Standard output that cannot take the text is a failure in one line and
// exit code 1, for every command and format.
TEST_F(CommandLine, AStandardOutputThatCannotBeWrittenIsExitCodeOne) {
    const std::string list = file("GB/T50001-2010\r\n");
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"tsv", {"batch", list, "--host", site_.host()}},
        {"csv", {"batch", list, "--format", "csv", "--host", site_.host()}},
        {"json", {"batch", list, "--format", "json", "--host", site_.host()}},
        {"query", {"query", "GB/T50001-2010", "--host", site_.host()}},
        {"help", {"--help"}},
    };
    testsupport::RunOptions options;
    options.stdout_file = "/dev/full";
    for (const auto& c : cases) {
        const Outcome o = run_isolated(STDCHECK_BINARY, c.args, options);
        EXPECT_EQ(o.code, 1) << c.name;
        EXPECT_EQ(o.err, "stdcheck: 无法写入标准输出：磁盘已满\n") << c.name;
    }
}

// A disk that fills up part way: the file named by --output is not replaced
// by half a list, and standard output sent to a file there fails loudly.
TEST_F(CommandLine, AFullDiskIsAFailureNotAShortFile) {
    const std::string dir = ::testing::TempDir() + "cli_full_" + std::to_string(::getpid());
    ::mkdir(dir.c_str(), 0700);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=8k") != 0) {
        ::rmdir(dir.c_str());
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    std::string numbers;
    for (int i = 0; i < 300; ++i)
        numbers += "GB/T50001-2010\r\n";  // one keyword: one lookup, many rows
    const std::string list = file(numbers);
    const std::string out = dir + "/out.json";
    Outcome o = run_stdcheck({"batch", list, "--output", out, "--host", site_.host()});
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_EQ(o.err.rfind("stdcheck: 无法写入 " + out + "：", 0), 0u) << o.err;
    EXPECT_NE(o.out.find("300\tGB/T50001-2010\t"), std::string::npos);  // the list is not lost

    testsupport::RunOptions options;
    options.stdout_file = dir + "/stdout.json";
    o = run_isolated(STDCHECK_BINARY, {"batch", list, "--format", "json", "--host", site_.host()},
                     options);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, "stdcheck: 无法写入标准输出：磁盘已满\n");
    ::umount(dir.c_str());
    ::rmdir(dir.c_str());
}

// Options without a command open the window with them; with no display to
// show it on, that is what the program says, not that a command is missing.
TEST(CommandLineWindow, OptionsAloneOpenTheWindow) {
    testsupport::RunOptions options;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        options.env[name] = std::nullopt;
    const Outcome o = run_isolated(STDCHECK_BINARY, {"--host", "127.0.0.1:1"}, options);
    EXPECT_EQ(o.code, 1) << o.err;
    if (o.err.find("这个版本没有窗口") != std::string::npos) return;  // no Qt build
    EXPECT_NE(o.err.find("没有显示器"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("缺少命令"), std::string::npos) << o.err;
}

// --- The answer store -------------------------------------------------------

class CommandLineStore : public CommandLine {
  protected:
    CommandLineStore() {
        std::string pattern = ::testing::TempDir() + "cli_store_XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
        list_ = file("GB/T50001-2010\r\nGB/T99999-2020\r\n");
    }
    ~CommandLineStore() override { std::filesystem::remove_all(dir_); }

    Outcome batch(const search_site::SearchSite& site, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"batch",  list_,      "--store", dir_ + "/answers.sqlite",
                                         "--host", site.host()};
        args.insert(args.end(), more.begin(), more.end());
        return run_stdcheck(args);
    }
    std::string dir_;
    std::string list_;
};

// An answer kept before the site's trailing spaces were left out is read
// without them too.
TEST_F(CommandLineStore, AKeptAnswersTrailingSpacesAreLeftOut) {
    const std::string path = dir_ + "/answers.sqlite";
    store::Store::Opened opened = store::Store::open(path);
    ASSERT_TRUE(opened.store) << opened.message;
    store::Answer kept;
    kept.keyword = "http://" + site_.host() + "/s.jsp?keyword=GBT50104&pageNum=1";
    kept.url = kept.keyword;
    kept.asked_at = store::unix_now();
    kept.http_status = 200;
    kept.rows = {{text::utf8_to_gbk("GB/T 50104-2010　"), text::utf8_to_gbk("建筑制图标准\t"),
                  "2010-08-18", "", text::utf8_to_gbk("现行"), "2011-03-01 "}};
    ASSERT_TRUE(opened.store->put_answer(kept));
    opened.store.reset();
    list_ = file("GB/T 50104-2010\r\n");
    const Outcome o = batch(site_, {"--max-age", "12h", "--format", "json"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(site_.requests().empty()) << "the kept answer is used";
    for (const char* field :
         {"\"latest_number\": \"GB/T 50104-2010\"", "\"latest_title\": \"建筑制图标准\"",
          "\"implement_date\": \"2011-03-01\""})
        EXPECT_NE(o.out.find(field), std::string::npos) << field << "\n" << o.out;
}

// Within the age a second run asks the site nothing and prints the same
// list; --max-age 0 asks again.
TEST_F(CommandLineStore, ASecondRunWithinTheAgeAsksTheSiteNothing) {
    const Outcome first = batch(site_);
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(site_.requests().size(), 2u);

    site_.clear_requests();
    const Outcome second = batch(site_, {"--max-age", "12h"});
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_TRUE(site_.requests().empty());

    const Outcome again = batch(site_, {"--max-age", "0"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(site_.requests().size(), 2u);

    // --no-store neither reads what is kept nor adds to it.
    site_.clear_requests();
    const Outcome without = run_stdcheck({"batch", list_, "--no-store", "--host", site_.host()});
    EXPECT_EQ(without.out, first.out);
    EXPECT_EQ(site_.requests().size(), 2u);
}

// A site whose answer changed between two runs: the second run's row says
// what changed, in JSON, and stderr counts the changed rows.
TEST_F(CommandLineStore, AChangedAnswerIsNotedAndCounted) {
    search_site::SearchSite::Options before;
    before.fixtures = {{"GBT50001", "GB/T 50001-2010", "房屋建筑制图统一标准", "2010-08-18",
                        "住房和城乡建设部", "现行"}};
    search_site::SearchSite old_site(before);
    const Outcome first = batch(old_site, {"--format", "json"});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err.find("较上次变化"), std::string::npos) << first.err;
    // At once: the run before is the earlier one, even within the same second.

    const std::string json = dir_ + "/second.json";
    const Outcome second = batch(site_, {"--max-age", "0", "--output", json});
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.err, "较上次变化 1\n");
    const exporttest::Facts f = exporttest::read_back("json", json);
    const std::string note = f.get("text", "0.change_note");
    EXPECT_EQ(note.rfind("新版本 GB/T 50001-2017（上次 ", 0), 0u) << note;
    EXPECT_NE(note.find("为现行）"), std::string::npos) << note;
    EXPECT_EQ(f.get("text", "0.previous_status"), "现行");
    EXPECT_EQ(f.get("text", "0.status"), "有新标准");
    EXPECT_EQ(f.get("text", "1.change_note"), "");
    EXPECT_EQ(f.get("other", "0.from_store"), "False");
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Three runs, the third within the age: history shows each check, oldest
// first, with its status, the edition in force, and where the answer came
// from; the number reads as the batch keys it, however it is typed.
TEST_F(CommandLineStore, HistoryShowsEveryCheckOldestFirst) {
    search_site::SearchSite::Options before;
    before.fixtures = {{"GBT50001", "GB/T 50001-2010", "房屋建筑制图统一标准", "2010-08-18",
                        "住房和城乡建设部", "现行"}};
    search_site::SearchSite old_site(before);
    ASSERT_EQ(batch(old_site).code, 0);
    ASSERT_EQ(batch(site_, {"--max-age", "0"}).code, 0);
    ASSERT_EQ(batch(site_).code, 0);

    const Outcome o =
        run_stdcheck({"history", "GB/T 50001-2010", "--store", dir_ + "/answers.sqlite"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::vector<std::string> lines = lines_of(o.out);
    ASSERT_EQ(lines.size(), 3u) << o.out;
    const struct {
        const char* status;
        const char* edition;
        const char* from;
    } expected[] = {
        {"  现行  ", "现行版本 GB/T 50001-2010", "来自网站"},
        {"  有新标准  ", "现行版本 GB/T 50001-2017", "来自网站"},
        {"  有新标准  ", "现行版本 GB/T 50001-2017", "来自本地存储（"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find(expected[i].status), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(expected[i].edition), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(expected[i].from), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines[0].find("本地存储"), std::string::npos) << lines[0];

    // Another number, and a store that is not there (and is not made): one line, exit 0.
    for (const std::string& store : {dir_ + "/answers.sqlite", dir_ + "/none.sqlite"}) {
        const Outcome none = run_stdcheck({"history", "GB/T 50002-2010", "--store", store});
        EXPECT_EQ(none.code, 0) << none.err;
        EXPECT_EQ(none.out, "没有 GB/T 50002-2010 的查询记录\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/none.sqlite"));
}

// A list citing one standard at three places, checked twice: one line a
// run, the places folded into it in the list's order.
TEST_F(CommandLineStore, HistoryFoldsARunsPlacesIntoItsLine) {
    std::string lines =
        "外来文件清单\r\nGB/T50001-2010\r\n《房屋建筑制图统一标准》GB/T 50001-2010\r\n";
    for (int line = 4; line < 10; ++line)
        lines += "附注\r\n";
    list_ = file(lines + "GB/T 50001—2010\r\n");
    ASSERT_EQ(batch(site_).code, 0);
    ASSERT_EQ(batch(site_, {"--max-age", "0"}).code, 0);

    const Outcome o =
        run_stdcheck({"history", "GB/T 50001-2010", "--store", dir_ + "/answers.sqlite"});
    EXPECT_EQ(o.code, 0) << o.err;
    const std::vector<std::string> history = lines_of(o.out);
    ASSERT_EQ(history.size(), 2u) << o.out;
    for (const std::string& line : history) {
        EXPECT_TRUE(
            line.ends_with("  有新标准  现行版本 GB/T 50001-2017  网站：被代替  来自网站  "
                           "所在位置（3 处）：第2行、第3行、第10行"))
            << line;
    }
}

// A re-check the site fails changes nothing: the rows show the site's last
// answers, marked as such, the run is unanswered (exit 3), no change is
// counted, and the next good check compares with the last good one.
TEST_F(CommandLineStore, ARecheckThatFailsKeepsTheLastAnswer) {
    const Outcome first = batch(site_);
    ASSERT_EQ(first.code, 0) << first.err;

    site_.set_fault_for_all({search_site::FaultKind::kStatus, 0, 500});
    const std::string json = dir_ + "/failed.json";
    const Outcome failed = batch(site_, {"--max-age", "0", "--retries", "1", "--output", json});
    site_.set_fault_for_all({});
    EXPECT_EQ(failed.code, 3) << failed.err;
    EXPECT_EQ(failed.err.find("较上次变化"), std::string::npos) << failed.err;
    const exporttest::Facts f = exporttest::read_back("json", json);
    EXPECT_EQ(f.get("text", "0.status"), "有新标准");
    EXPECT_EQ(f.get("text", "0.latest_number"), "GB/T 50001-2017");
    const std::string reason = f.get("text", "0.reason");
    EXPECT_EQ(reason.rfind("上次结果（", 0), 0u) << reason;
    EXPECT_NE(reason.find("），本次查询失败：HTTP 500"), std::string::npos) << reason;
    EXPECT_EQ(f.get("text", "0.change_note"), "");

    const Outcome again = batch(site_, {"--max-age", "0"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err, "") << again.err;
    EXPECT_EQ(again.out, first.out);
}

// The same with the site stopped: the store's last answers stand, no change.
TEST_F(CommandLineStore, ARecheckWhileTheSiteIsDownKeepsTheLastAnswer) {
    auto site = std::make_unique<search_site::SearchSite>();
    const int port = site->port();
    const Outcome first = batch(*site);
    ASSERT_EQ(first.code, 0) << first.err << first.out;
    site.reset();

    search_site::SearchSite::Options same_port;
    same_port.port = port;
    const std::string json = dir_ + "/down.json";
    std::vector<std::string> args = {"batch",     list_,
                                     "--store",   dir_ + "/answers.sqlite",
                                     "--host",    "127.0.0.1:" + std::to_string(port),
                                     "--max-age", "0",
                                     "--output",  json};
    const Outcome down = run_stdcheck(args);
    EXPECT_EQ(down.code, 3) << down.err;
    EXPECT_EQ(down.err.find("较上次变化"), std::string::npos) << down.err;
    const exporttest::Facts f = exporttest::read_back("json", json);
    EXPECT_EQ(f.get("text", "0.status"), "有新标准");
    EXPECT_NE(f.get("text", "0.reason").find("本次查询失败：无法连接网站 127.0.0.1:"),
              std::string::npos)
        << f.get("text", "0.reason");
    EXPECT_EQ(f.get("text", "0.change_note"), "");

    // Back up: compared with the last good answer, nothing changed.
    search_site::SearchSite back(same_port);
    args.resize(args.size() - 2);
    const Outcome up = run_stdcheck(args);
    EXPECT_EQ(up.code, 0) << up.err;
    EXPECT_EQ(up.err, "") << up.err;
}

// A page that is not the site's result page is no answer: exit 3, a line on
// stderr, and nothing kept for the next run.
TEST_F(CommandLineStore, AnUnreadablePageIsUnansweredAndNotKept) {
    site_.set_fault_for_all({search_site::FaultKind::kOtherLayout, 0});
    const Outcome blocked = batch(site_);
    site_.set_fault_for_all({});
    EXPECT_EQ(blocked.code, 3) << blocked.err;
    EXPECT_NE(blocked.err.find("stdcheck: 网站返回的页面无法识别（2 行）\n"), std::string::npos)
        << blocked.err;
    EXPECT_NE(blocked.out.find("1\tGB/T50001-2010\t未知\t"), std::string::npos) << blocked.out;

    site_.clear_requests();
    const Outcome next = batch(site_, {"--max-age", "12h"});
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(site_.requests().size(), 2u);

    site_.set_fault_for_all({search_site::FaultKind::kEmpty, 0});
    const Outcome query = run_stdcheck({"query", "GB50016-2014", "--host", site_.host()});
    site_.set_fault_for_all({});
    EXPECT_EQ(query.code, 3) << query.err;
    EXPECT_NE(query.out.find("网站返回的页面无法识别"), std::string::npos) << query.out;
    EXPECT_EQ(query.err, "stdcheck: 网站返回的页面无法识别\n");
}

// A page is the site's answer by its shape (result rows, the notice that
// nothing was found, or the page count), so rows still read when the count is
// left out; a page with none of them reads 未知 with why, whatever it says.
TEST_F(CommandLine, APageIsAnAnswerByItsShape) {
    using search_site::FaultKind;
    const std::string list = file("GB/T50001-2010\r\nGB/T99999-2020\r\n");
    const struct {
        const char* name;
        FaultKind fault;
        bool answer;
    } cases[] = {
        {"rows_without_page_count", FaultKind::kNoPageCount, true},
        {"block_page", FaultKind::kOtherLayout, false},
        {"maintenance_page", FaultKind::kMaintenance, false},
        {"error_page_served_with_200", FaultKind::kErrorPage200, false},
        {"big5", FaultKind::kBig5, false},
        {"utf16", FaultKind::kUtf16, false},
        {"empty", FaultKind::kEmpty, false},
    };
    for (const auto& c : cases) {
        site_.set_fault_for_all({c.fault, 0});
        const Outcome o = run_stdcheck({"batch", list, "--no-store", "--host", site_.host()});
        if (c.answer) {
            EXPECT_EQ(o.code, 0) << c.name << ": " << o.err;
            EXPECT_NE(o.out.find("1\tGB/T50001-2010\t有新标准\tGB/T 50001-2017\t"),
                      std::string::npos)
                << c.name << ": " << o.out;
        } else {
            EXPECT_EQ(o.code, 3) << c.name << ": " << o.err;
            EXPECT_NE(o.err.find("网站返回的页面无法识别（2 行）"), std::string::npos)
                << c.name << ": " << o.err;
            EXPECT_NE(o.out.find("1\tGB/T50001-2010\t未知\t"), std::string::npos)
                << c.name << ": " << o.out;
        }
    }
}

// A re-check exists for news: an edition newly listed as coming is a change,
// told in words, counted, and what --fail-on changed exits 4 for.
TEST_F(CommandLineStore, ANewlyListedEditionIsAChange) {
    const auto site_with = [](bool coming) {
        search_site::SearchSite::Options options;
        options.fixtures = {{"GB50300", "GB 50300-2013", "建筑工程施工质量验收统一标准",
                             "2013-11-01", "中华人民共和国住房和城乡建设部", "现行", "2014-06-01"}};
        if (coming) {
            options.fixtures.push_back({"GB50300", "GB 50300-2026", "建筑工程施工质量验收统一标准",
                                        "2026-10-01", "中华人民共和国住房和城乡建设部", "即将实施",
                                        "2027-09-01"});
        }
        return options;
    };
    search_site::SearchSite before(site_with(false));
    list_ = file("GB 50300-2013\r\n");
    const Outcome first = batch(before, {"--fail-on", "changed"});
    ASSERT_EQ(first.code, 0) << first.err;

    search_site::SearchSite after(site_with(true));
    const std::string json = dir_ + "/after.json";
    const Outcome again = batch(after, {"--fail-on", "changed", "--output", json});
    EXPECT_EQ(again.code, 4) << again.err;
    EXPECT_NE(again.err.find("较上次变化 1"), std::string::npos) << again.err;
    const exporttest::Facts f = exporttest::read_back("json", json);
    EXPECT_EQ(f.get("text", "0.status"), "现行");
    EXPECT_EQ(f.get("text", "0.change_note"),
              "新版本 GB 50300-2026 将于 2027-09-01 实施（上次 " +
                  text::gbk_to_utf8(store::local_date(store::unix_now())) + " 未列出）");

    // Asked again with nothing new: no change, and a failed lookup is none either.
    EXPECT_EQ(batch(after, {"--fail-on", "changed"}).code, 0);
}

// A store that cannot be written is still read: its answers spare the site,
// and one line says that new answers are not kept.
TEST_F(CommandLineStore, AReadOnlyStoreIsStillRead) {
    const Outcome first = batch(site_);
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string store_file = dir_ + "/answers.sqlite";
    ::chmod(store_file.c_str(), 0444);
    if (::access(store_file.c_str(), W_OK) == 0 && !storetest::set_immutable(store_file, true))
        GTEST_SKIP() << "no way to make a file read-only for this user on this file system";
    site_.clear_requests();
    const Outcome second = batch(site_, {"--max-age", "12h"});
    storetest::set_immutable(store_file, false);
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_TRUE(site_.requests().empty());
    EXPECT_NE(second.err.find("新的查询结果不再保存"), std::string::npos) << second.err;
}

// A store that cannot be opened is one line on stderr; the batch runs and
// prints every row without it.
TEST_F(CommandLineStore, AStoreThatCannotBeOpenedIsOneLineAndTheBatchRuns) {
    const std::string folder = dir_ + "/a_folder.sqlite";
    ::mkdir(folder.c_str(), 0700);
    const Outcome o = run_stdcheck({"batch", list_, "--store", folder, "--host", site_.host()});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.err.rfind("stdcheck: ", 0), 0u) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_NE(o.out.find("1\tGB/T50001-2010\t有新标准\tGB/T 50001-2017\t"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("2\tGB/T99999-2020\t未知"), std::string::npos) << o.out;
    EXPECT_EQ(site_.requests().size(), 2u);
}

// Overwrites pages `first` to `last` (from 1) of an SQLite file with garbage.
void scribble(const std::string& path, std::int64_t first, std::int64_t last) {
    const std::int64_t page = std::stoll(storetest::RawConnection(path).value("PRAGMA page_size"));
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    for (std::int64_t p = first; p <= last; ++p) {
        file.seekp(static_cast<std::streamoff>((p - 1) * page));
        file.write(std::string(static_cast<std::size_t>(page), '\x5A').data(), page);
    }
}

// A store damaged behind its back: history and a re-check each say so on
// stderr in one line, and read what the file still holds, which goes on in
// the fresh store beside the damaged file set aside; a read-only store is
// read as far as it goes and left as it is.
TEST_F(CommandLineStore, ADamagedStoreIsReadAsFarAsItGoes) {
    const std::string store_file = dir_ + "/answers.sqlite";
    const auto damaged_store = [&] {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        search_site::SearchSite::Options before;
        before.fixtures = {{"GBT50001", "GB/T 50001-2010", "房屋建筑制图统一标准", "2010-08-18",
                            "住房和城乡建设部", "现行"}};
        search_site::SearchSite old_site(before);
        EXPECT_EQ(batch(old_site).code, 0);
        EXPECT_EQ(batch(site_, {"--max-age", "0"}).code, 0);
        // The last connection to close writes the log into the file.
        const storetest::RawConnection closing(store_file);
    };
    const std::vector<std::string> history = {"history", "GB/T 50001-2010", "--store", store_file};

    const auto indexes = [&] {
        std::vector<std::int64_t> pages;
        std::istringstream roots(storetest::RawConnection(store_file)
                                     .value("SELECT group_concat(rootpage, ' ') FROM sqlite_schema"
                                            " WHERE type = 'index' AND tbl_name = 'checks'"));
        for (std::int64_t p; roots >> p;)
            pages.push_back(p);
        return pages;
    };
    const struct {
        const char* name;
        bool badly;  // every page but the first scribbled over, else the checks' indexes
        bool read_only;
        bool recheck;  // a batch reads the store, else history
        const char* read_back;
    } cases[] = {
        {"history_an_index", false, false, false, "其中的记录已全部读回"},
        {"history_badly", true, false, false, "读回其中 0 条查询记录，其余已无法读出"},
        {"recheck_an_index", false, false, true, "其中的记录已全部读回"},
        {"history_read_only_an_index", false, true, false,
         "其中的记录已全部读回；新的查询结果不再保存"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        damaged_store();
        const Outcome sound = run_stdcheck(history);
        ASSERT_EQ(lines_of(sound.out).size(), 2u) << sound.out << sound.err;
        const std::int64_t pages =
            std::stoll(storetest::RawConnection(store_file).value("PRAGMA page_count"));
        if (c.badly) {
            scribble(store_file, 2, pages);
        } else {
            for (const std::int64_t p : indexes())
                scribble(store_file, p, p);
        }
        const std::string damaged = storetest::read_file(store_file);
        const std::string json = dir_ + "/recheck.json";
        testsupport::RunOptions options;
        if (c.read_only) {
            ::chmod(store_file.c_str(), 0444);
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(dir_.c_str(), testsupport::kNobody, testsupport::kNoGroup), 0);
            }
            options.as_nobody = true;
        }
        const Outcome o = c.recheck ? batch(site_, {"--max-age", "0", "--output", json})
                                    : run_isolated(STDCHECK_BINARY, history, options);
        EXPECT_EQ(o.code, 0) << o.err;
        if (c.recheck) {
            // Compared with the check before the damage, which was read back.
            const exporttest::Facts f = exporttest::read_back("json", json);
            EXPECT_EQ(f.get("text", "0.previous_status"), "有新标准");
        } else {
            EXPECT_EQ(o.out, c.badly ? "没有 GB/T 50001-2010 的查询记录\n" : sound.out);
        }
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
        EXPECT_NE(o.err.find(std::string(c.read_back) + "\n"), std::string::npos) << o.err;
        if (c.read_only) {
            EXPECT_EQ(o.err.rfind("stdcheck: 本地记录 " + store_file + "：只读，且已损坏（", 0), 0u)
                << o.err;
            EXPECT_TRUE(storetest::read_file(store_file) == damaged);
            continue;
        }
        EXPECT_EQ(o.err.rfind("stdcheck: 本地记录 " + store_file + " 已损坏（", 0), 0u) << o.err;
        const std::size_t at = o.err.find("已改名留存为 ");
        ASSERT_NE(at, std::string::npos) << o.err;
        const std::string aside =
            o.err.substr(at + std::string("已改名留存为 ").size(),
                         o.err.find("，", at) - at - std::string("已改名留存为 ").size());
        EXPECT_TRUE(storetest::read_file(aside) == damaged) << aside;
        if (c.recheck) {
            // What was read back is in the fresh store, with the re-check's own.
            const Outcome next = run_stdcheck(history);
            EXPECT_EQ(next.err, "");
            EXPECT_EQ(lines_of(next.out).size(), 3u) << next.out;
        }
    }
}

// A run on a read-only store leaves its shared-memory file read-only too;
// once the store is writable again, the next run writes to it as before.
TEST_F(CommandLineStore, AStoreOnceReadOnlyIsWrittenAgain) {
    const std::string store_file = dir_ + "/answers.sqlite";
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir_.c_str(), testsupport::kNobody, testsupport::kNoGroup), 0);
    }
    testsupport::RunOptions as_user;
    as_user.as_nobody = true;
    const auto run = [&](const std::vector<std::string>& more) {
        std::vector<std::string> args = {"batch",  list_,        "--store",   store_file,
                                         "--host", site_.host(), "--max-age", "0"};
        args.insert(args.end(), more.begin(), more.end());
        return run_isolated(STDCHECK_BINARY, args, as_user);
    };
    const auto checks = [&] {
        return storetest::RawConnection(store_file).value("SELECT count(*) FROM checks");
    };
    ASSERT_EQ(run({}).code, 0);
    ASSERT_EQ(checks(), "2");

    ::chmod(store_file.c_str(), 0444);
    const Outcome read_only = run({});
    EXPECT_NE(read_only.err.find("只读"), std::string::npos) << read_only.err;
    // Not looked into before the next run: a connection closing would remove it.
    struct stat side {};
    if (::stat((store_file + "-shm").c_str(), &side) != 0 || (side.st_mode & 0222) != 0)
        GTEST_SKIP() << "the read-only run left no read-only -shm file to trip over";

    ::chmod(store_file.c_str(), 0644);
    const Outcome writable = run({});
    EXPECT_EQ(writable.code, 0) << writable.err;
    EXPECT_EQ(writable.err, "");
    EXPECT_EQ(checks(), "4");
}

// --literal looks a line up as written, where a plain run looks up the
// standard number it recognizes in the line.
TEST_F(CommandLine, LiteralLooksEachLineUpAsWritten) {
    const std::string list = file("GB/T 50001-2010 房屋\r\n");
    const struct {
        const char* name;
        std::vector<std::string> more;
        bool recognized;
    } cases[] = {
        {"plain", {}, true},
        {"literal", {"--literal"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.clear_requests();
        std::vector<std::string> args = {"batch", list, "--host", site_.host()};
        args.insert(args.end(), c.more.begin(), c.more.end());
        run_stdcheck(args);
        const auto requests = site_.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target == "/s.jsp?keyword=GBT50001&pageNum=1", c.recognized)
            << requests[0].target;
    }
}

}  // namespace

namespace {

// A batch stopped halfway: the next run of the same list asks the site only
// for what the first did not get an answer for.
TEST_F(CommandLineStore, AStoppedBatchResumesWhereItStopped) {
    list_ = file("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T99999-2020\r\n");
    site_.set_latency(100);
    testsupport::RunOptions stop;
    stop.interrupts = {[this] { return site_.requests().size() >= 2; }};
    const Outcome stopped = run_isolated(STDCHECK_BINARY,
                                         {"batch", list_, "--speed", "1", "--store",
                                          dir_ + "/answers.sqlite", "--host", site_.host()},
                                         stop);
    EXPECT_EQ(stopped.code, 130) << stopped.err;
    std::set<std::string> asked_first;
    for (const auto& r : site_.requests())
        asked_first.insert(r.target);
    ASSERT_LT(asked_first.size(), 4u);

    site_.clear_requests();
    const Outcome resumed = batch(site_);
    EXPECT_EQ(resumed.code, 0) << resumed.err;
    std::set<std::string> asked_again;
    for (const auto& r : site_.requests())
        asked_again.insert(r.target);
    EXPECT_EQ(asked_again.size() + asked_first.size(), 4u);
    for (const std::string& target : asked_again)
        EXPECT_EQ(asked_first.count(target), 0u) << target << " was answered before the stop";
}

}  // namespace

// 即将实施 and 已废止 are answers: only a lookup that failed, or a row a
// signal left unchecked, changes the code.
TEST(ExitCodes, TheSitesAnswersOfEveryStatusAreAnswers) {
    const auto row = [](const char* status, stdcheck::FailureKind failure) {
        stdcheck::Row r;
        r.cell(stdcheck::kColumnStatus) = text::utf8_to_gbk(status);
        r.status = stdcheck::status_of(r.cell(stdcheck::kColumnStatus));
        r.details.failure.kind = failure;
        return r;
    };
    constexpr auto kNone = stdcheck::FailureKind::kNone;
    const struct {
        const char* name;
        std::vector<stdcheck::Row> rows;
        int signal;
        int code;
    } cases[] = {
        {"every_status_answered",
         {row("现行", kNone), row("有新标准", kNone), row("未知", kNone), row("即将实施", kNone),
          row("已废止", kNone)},
         0,
         stdcheck::kExitOk},
        {"abolished_after_a_failed_lookup",
         {row("已废止", stdcheck::FailureKind::kHttpStatus)},
         0,
         stdcheck::kExitUnanswered},
        {"stopped_before_a_row", {row("即将实施", kNone), row("", kNone)}, SIGINT, 130},
        {"stopped_after_every_row", {row("已废止", kNone)}, SIGINT, stdcheck::kExitOk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stdcheck::batch_exit_code(c.rows, c.signal), c.code) << c.name;
}
