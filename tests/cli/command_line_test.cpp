// The stdcheck program's commands, run as a separate process against the stand-in site.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <fstream>

#include "tests/support/export_support.h"
#include "tests/support/run_program.h"
#include "tools/search_site/search_site.h"

namespace {

using testsupport::Outcome;

Outcome run_stdcheck(std::vector<std::string> args, bool with_host_env = false,
                     const std::string& host = "") {
    testsupport::RunOptions options;
    options.env["STDCHECK_HOST"] =
        with_host_env ? std::optional<std::string>(host) : std::optional<std::string>();
    return testsupport::run_program(STDCHECK_BINARY, std::move(args), options);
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

TEST_F(CommandLine, HostFromTheEnvironment) {
    const Outcome o = run_stdcheck({"query", "GB50045-1995"}, true, site_.host());
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "\n状态未知\n\n请查看查询结果网页：http://" + site_.host() +
                         "/s.jsp?keyword=GB50045&pageNum=1\n\n");
}

// With no retries the batch is the written one; the default tries again only
// where the site gave no answer, which this list never meets.
TEST_F(CommandLine, BatchPrintsEveryRowInOrder) {
    const std::string path =
        file("GB/T50001-2017\r\nGB/T50001-2010\r\nGB50045-1995\r\nGB/T 50104-2010\r\n");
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
                  "3\tGB50045-1995\t未知\t\t\n"
                  "4\tGB/T 50104-2010\t现行\tGB/T 50104-2010　\t建筑制图标准\n");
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
        EXPECT_EQ(o.err, "stdcheck: " + path + " holds no standard numbers\n");
        EXPECT_EQ(o.out, "");
    }
    std::ifstream kept(output);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");
    EXPECT_TRUE(site_.requests().empty());
}

TEST_F(CommandLine, CtrlCStopsTheBatchAndPrintsWhatWasChecked) {
    const std::string path = file(
        "GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\nGB50045-1995\r\n"
        "GB/T50104-2010\r\n");
    site_.set_latency(100);
    testsupport::RunOptions options;
    options.interrupts = {[this] { return site_.requests().size() >= 2; }};
    const Outcome o = testsupport::run_program(
        STDCHECK_BINARY, {"batch", path, "--speed", "1", "--host", site_.host()}, options);
    EXPECT_EQ(o.code, 130) << o.err;
    EXPECT_LE(site_.requests().size(), 3u);  // the lookup under way ends; nothing after it
    const std::string rows = o.out.substr(o.out.find('\n') + 1);
    EXPECT_NE(rows.find("1\tGB/T50001-2010\t有新标准\tGB/T 50001-2017\t"), std::string::npos)
        << o.out;
    EXPECT_NE(rows.find("5\tGB50045-1995\t\t\t\n6\tGB/T50104-2010\t\t\t\n"), std::string::npos)
        << o.out;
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
    const Outcome o = testsupport::run_program(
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
    const Outcome o = testsupport::run_program(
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
        const Outcome o = testsupport::run_program(
            STDCHECK_BINARY, {"batch", path, "--format", "csv", "--host", site.host()}, options);
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.out.find('\x1b') == std::string::npos, terminal) << o.out;
        EXPECT_EQ(o.out.find("标题\\x1B]0;pwned\\x07") != std::string::npos, terminal) << o.out;
    }
}

TEST_F(CommandLine, BatchEscapesCellsThatHoldSeparators) {
    // Lines end at any line break now, so only a tab and a backslash stay in a cell.
    const Outcome o = run_stdcheck({"batch", file("a\tb\\c"), "--host", site_.host()});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find("\n1\ta\\tb\\\\c\t"), std::string::npos) << o.out;
}

// The formats other than TSV, read back by Python's own readers.
TEST_F(CommandLine, BatchHandsTheListOnAsJsonCsvOrAWorkbook) {
    const std::string list = file("GB/T50001-2010\r\nGB50045-1995\r\n");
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
    EXPECT_EQ(sheet.get("text", "I3"), "网站未列出现行版本，本版状态：废止");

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
    EXPECT_EQ(o.err.rfind("stdcheck: cannot write /nonexistent/dir/out.xlsx: ", 0), 0u) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1);
    EXPECT_TRUE(site_.requests().empty());
}

// A list that can be read only once: standard input and a named pipe.
TEST_F(CommandLine, BatchReadsStandardInputAndAPipe) {
    testsupport::RunOptions options;
    options.input = "GB/T50001-2017\nGB50016-2014\n";
    Outcome o =
        testsupport::run_program(STDCHECK_BINARY, {"batch", "-", "--host", site_.host()}, options);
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
    EXPECT_NE(o.err.find("cannot read"), std::string::npos) << o.err;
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
        ErrorCase{"host_without_value", {"query", "x", "--host"}},
        ErrorCase{"unreadable_file", {"batch", "/nonexistent/numbers.txt"}},
        ErrorCase{"directory", {"batch", "/"}}, ErrorCase{"extra_argument", {"query", "a", "b"}},
        ErrorCase{"retries_not_a_number", {"batch", "x", "--retries", "two"}, "--retries"},
        ErrorCase{"retries_negative", {"batch", "x", "--retries", "-1"}, "--retries"},
        ErrorCase{"retries_too_many", {"batch", "x", "--retries", "101"}, "--retries"},
        ErrorCase{"unknown_format", {"batch", "x", "--format", "xls"}, "--format"},
        ErrorCase{"xlsx_to_standard_output", {"batch", "x", "--format", "xlsx"}, "--output"},
        ErrorCase{"format_for_query", {"query", "x", "--format", "json"}, "--format"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineInfo, HelpAndVersion) {
    Outcome o = run_stdcheck({"--help"});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find("stdcheck batch FILE"), std::string::npos);
    o = run_stdcheck({"--version"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out.rfind("stdcheck ", 0), 0u);
}

}  // namespace
