// The stdcheck program's commands, run as a separate process against the stand-in site.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "core/command_line.h"
#include "tests/support/run_program.h"
#include "tools/search_site/search_site.h"

namespace {

using testsupport::Outcome;

// Runs the built binary as a child process. STDCHECK_HOST always gets an entry: host when
// with_host_env is true, otherwise an empty optional.
Outcome run_stdcheck(std::vector<std::string> args, bool with_host_env = false,
                     const std::string& host = "") {
    testsupport::RunOptions options;
    options.env["STDCHECK_HOST"] =
        with_host_env ? std::optional<std::string>(host) : std::optional<std::string>();
    return testsupport::run_program(STDCHECK_BINARY, std::move(args), options);
}

class CommandLine : public ::testing::Test {
  protected:
    // Writes in binary mode so CR LF line ends reach the program unchanged. The process id keeps
    // parallel test processes apart, and a second call in the same test overwrites the same file.
    std::string file(const std::string& bytes) {
        // One file per test: ctest runs tests side by side.
        const std::string path =
            ::testing::TempDir() + "cli_" + std::to_string(::getpid()) + ".txt";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Constructed afresh for each test; host() is the address passed to the program with --host or
    // through STDCHECK_HOST.
    search_site::SearchSite site_;
};

// Fields are separated by blank lines and end in LF only. The result link is built from the number
// without '/' and year, so "GB/T50001-2017" gives keyword=GBT50001.
TEST_F(CommandLine, QueryPrintsTheReportWithLineFeeds) {
    const Outcome o = run_stdcheck({"query", "GB/T50001-2017", "--host", site_.host()});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out,
              "\n标准状态：现行\n\n标准编号：GB/T "
              "50001-2017\n\n标准名称：房屋建筑制图统一标准\n\n查询结果网页：http://" +
                  site_.host() + "/s.jsp?keyword=GBT50001&pageNum=1\n\n");
    EXPECT_EQ(o.err, "");
}

// No --host is passed, so the address can only come from STDCHECK_HOST; this number yields the
// unknown-status message plus the link.
TEST_F(CommandLine, HostFromTheEnvironment) {
    const Outcome o = run_stdcheck({"query", "GB50045-1995"}, true, site_.host());
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "\n状态未知\n\n请查看查询结果网页：http://" + site_.host() +
                         "/s.jsp?keyword=GB50045&pageNum=1\n\n");
}

// The input rows end in CR LF, but no CR appears in the output cells. Row 2's older edition is
// reported as superseded, row 3's unknown status leaves the last two cells empty, and row 4 keeps
// the full-width space the site returns.
TEST_F(CommandLine, BatchPrintsEveryRowInOrder) {
    const std::string path =
        file("GB/T50001-2017\r\nGB/T50001-2010\r\nGB50045-1995\r\nGB/T 50104-2010\r\n");
    const Outcome o = run_stdcheck({"batch", path, "--speed", "3", "--host", site_.host()});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out,
              "序号\t待查标准编号\t是否现行\t最新标准编号\t最新标准名称\n"
              "1\tGB/T50001-2017\t现行\tGB/T 50001-2017\t房屋建筑制图统一标准\n"
              "2\tGB/T50001-2010\t有新标准\tGB/T 50001-2017\t房屋建筑制图统一标准\n"
              "3\tGB50045-1995\t未知\t\t\n"
              "4\tGB/T 50104-2010\t现行\tGB/T 50104-2010　\t建筑制图标准\n");
}

TEST_F(CommandLine, BatchEscapesCellsThatHoldSeparators) {
    const Outcome o = run_stdcheck({"batch", file("a\tb\\c\nd"), "--host", site_.host()});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find("\n1\ta\\tb\\\\c\\nd\t"), std::string::npos) << o.out;
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineErrors : public ::testing::TestWithParam<ErrorCase> {};

// Every usage or input error must exit with 2, leave stdout empty and write one line on stderr
// that starts with "stdcheck: ".
TEST_P(CommandLineErrors, OneLineOnStderrAndExitCodeTwo) {
    const Outcome o = run_stdcheck(GetParam().args);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, "");
    ASSERT_FALSE(o.err.empty());
    // The first LF being the last character proves there is exactly one line.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_EQ(o.err.rfind("stdcheck: ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrors,
    ::testing::Values(ErrorCase{"unknown_option", {"--bogus"}},
                      ErrorCase{"unknown_command", {"check", "x"}},
                      ErrorCase{"query_without_number", {"query"}},
                      ErrorCase{"batch_without_file", {"batch"}},
                      ErrorCase{"host_without_value", {"query", "x", "--host"}},
                      ErrorCase{"unreadable_file", {"batch", "/nonexistent/numbers.txt"}},
                      ErrorCase{"extra_argument", {"query", "a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs without a site: --help and --version both exit 0.
TEST(CommandLineInfo, HelpAndVersion) {
    Outcome o = run_stdcheck({"--help"});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find("stdcheck batch FILE"), std::string::npos);
    o = run_stdcheck({"--version"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out.rfind("stdcheck ", 0), 0u);
}

// Runs in-process against core::escape_cell with the same expectations as the cell column of the
// terminal text cases.
TEST(EscapeCell, SeparatorsAndBackslash) {
    EXPECT_EQ(core::escape_cell("a\tb\rc\nd\\e"), "a\\tb\\rc\\nd\\\\e");
    EXPECT_EQ(core::escape_cell("房屋"), "房屋");
}

}  // namespace
