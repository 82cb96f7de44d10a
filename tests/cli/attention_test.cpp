// What a script and a reader get from a batch beyond the list: the 查新报告
// (--report) and the exit code that says something needs attention (--fail-on).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli/exit_codes.h"
#include "tests/support/report_support.h"
#include "tests/support/run_program.h"
#include "tools/search_site/search_site.h"

namespace {

using testsupport::Outcome;

// Each kind of row the report sorts: 现行, 有新标准, 已废止, 现行 with a newer
// edition coming, 未知.
constexpr char kEveryKind[] =
    "GB/T50001-2017\nGB/T50001-2010\nJGJ117-98\nJGJ 130-2011\nGB/T99999-2020\n";

// Each test gets its own temporary directory for lists, reports, the answer store and XDG data,
// plus a local search site whose host every run is pointed at.
class Attention : public ::testing::Test {
  protected:
    Attention() {
        // mkdtemp replaces the XXXXXX in place, so dir_ is set only when the directory was
        // actually created.
        std::string pattern = ::testing::TempDir() + "cli_attention_XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    }
    // Removing the whole directory drops the store too, so no test sees another's answers.
    ~Attention() override { std::filesystem::remove_all(dir_); }

    // Writes the bytes in binary so the \n line ends reach the program unchanged. A repeated name
    // overwrites the earlier file, which the loop in FailOnExitsFourWhenSomethingApplies relies
    // on.
    std::string list(const std::string& name, const std::string& numbers) const {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << numbers;
        return path;
    }
    // A store of the test's own, unless it says --no-store: runs answer each
    // other only within a test.
    Outcome batch(const std::string& file, std::vector<std::string> more,
                  const search_site::SearchSite* site = nullptr) {
        // Runs against the given site when one is passed, otherwise against the fixture's site_.
        std::vector<std::string> args = {"batch", file, "--host", (site ? *site : site_).host()};
        // The store path is added only when --no-store appears nowhere in the extra arguments.
        if (std::find(more.begin(), more.end(), "--no-store") == more.end())
            args.insert(args.end(), {"--store", dir_ + "/answers.sqlite"});
        args.insert(args.end(), more.begin(), more.end());
        testsupport::RunOptions options;
        // Unsetting STDCHECK_HOST leaves --host as the only way the site is chosen, and
        // XDG_DATA_HOME keeps the program's data inside dir_.
        options.env["STDCHECK_HOST"] = std::nullopt;
        options.env["XDG_DATA_HOME"] = dir_ + "/data";
        return testsupport::run_program(STDCHECK_BINARY, std::move(args), options);
    }
    std::string dir_;
    search_site::SearchSite site_;
};

TEST_F(Attention, TheReportPutsWhatNeedsActionFirst) {
    const std::string file = list("清单.txt", kEveryKind);
    // The same list is run once without a report, so its standard output can be compared with the
    // run that writes one.
    const Outcome plain = batch(file, {"--no-store"});
    const std::string page = dir_ + "/report.html";
    const Outcome o = batch(file, {"--no-store", "--report", page});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, plain.out) << "the list still goes to standard output";

    const reporttest::ReadReport report = reporttest::read_report(page);
    // gtest streams the message only when the check fails, so front() is reached only on a
    // non-empty list.
    EXPECT_TRUE(report.risky.empty()) << report.risky.front();
    using Counts = std::pair<std::string, std::string>;  // standards, citations
    // Each pair is standards, citations. 现行 counts GB/T50001-2017 and JGJ 130-2011; the latter is
    // also the one under 新版本即将实施.
    EXPECT_EQ(report.counts.at("现行"), Counts("2", "2"));
    EXPECT_EQ(report.counts.at("有新标准"), Counts("1", "1"));
    EXPECT_EQ(report.counts.at("已废止"), Counts("1", "1"));
    EXPECT_EQ(report.counts.at("未知"), Counts("1", "1"));
    EXPECT_EQ(report.counts.at("即将实施"), Counts("0", "0"));
    EXPECT_EQ(report.counts.at("新版本即将实施"), Counts("1", "1"));
    // With --no-store there is no earlier answer, so nothing counts as changed.
    EXPECT_EQ(report.counts.at("较上次变化"), Counts("0", "0"));
    EXPECT_EQ(report.facts.at("清单"), "清单.txt");
    EXPECT_EQ(report.facts.at("查询网站"), site_.host());
    std::vector<std::string> needs;
    for (const auto& cells : report.needs)
        needs.push_back(cells.at(0) + " " + cells.at(1));
    // The current GB/T50001-2017 is absent: needs holds only rows wanting action, in the order
    // 有新标准, 已废止, 现行 with a coming edition, 未知.
    EXPECT_EQ(needs, (std::vector<std::string>{"GB/T50001-2010 有新标准", "JGJ117-98 已废止",
                                               "JGJ 130-2011 现行", "GB/T99999-2020 未知"}));
    EXPECT_NE(report.needs.at(2).at(3).find("JGJ 130-2026"), std::string::npos);
    EXPECT_NE(report.needs.at(3).at(3), "") << "未知 with its reason";
    ASSERT_EQ(report.all.size(), 5u);
    // all keeps input order, and its last cell names the 1-based line, e.g. the fifth row ends in
    // 第5行.
    for (std::size_t i = 0; i < report.all.size(); ++i)
        EXPECT_EQ(report.all[i].back(), "第" + std::to_string(i + 1) + "行");
}

// A standard cited three ways is one line naming its three places, in every
// report asked for; two reports cannot be one file.
TEST_F(Attention, EachReportListsAStandardOnceWithItsPlaces) {
    const std::string file = list("cites.txt",
                                  "GB/T50001-2010\n《房屋建筑制图统一标准》GB/T 50001—2010\n"
                                  "JGJ 130-2011\nGB/T 50001-2010\n");
    const std::string html = dir_ + "/report.html";
    const std::string md = dir_ + "/report.md";
    const Outcome o = batch(file, {"--no-store", "--report", html, "--report", md});
    EXPECT_EQ(o.code, 0) << o.err;

    const reporttest::ReadReport report = reporttest::read_report(html);
    using Counts = std::pair<std::string, std::string>;  // standards, citations
    // One outdated standard cited three times; 合计 adds JGJ 130-2011 for 2 standards and 4
    // citations.
    EXPECT_EQ(report.counts.at("有新标准"), Counts("1", "3"));
    EXPECT_EQ(report.counts.at("合计"), Counts("2", "4"));
    ASSERT_EQ(report.needs.size(), 2u);
    EXPECT_EQ(report.needs[0].at(1), "有新标准");
    EXPECT_EQ(report.needs[0].back(), "第1行、第2行、第4行");
    EXPECT_EQ(report.all.size(), 2u);

    std::ifstream in(md, std::ios::binary);
    const std::string markdown((std::istreambuf_iterator<char>(in)), {});
    // The Markdown table has one row more than the two needs, so the first need sits at index 1.
    const auto needs = reporttest::markdown_table(markdown, "## 需处理");
    ASSERT_EQ(needs.size(), 3u);
    EXPECT_EQ(needs[1].back(), "第1行、第2行、第4行");

    // Naming the same report file twice is a usage error, exit 2.
    const Outcome twice = batch(file, {"--no-store", "--report", html, "--report", html});
    EXPECT_EQ(twice.code, 2);
    EXPECT_NE(twice.err.find("另一个 --report"), std::string::npos) << twice.err;
}

// Markdown by its extension, alongside another output, from standard input.
TEST_F(Attention, AMarkdownReportBesideTheOutput) {
    const std::string md = dir_ + "/report.md";
    const std::string json = dir_ + "/list.json";
    // The list comes from standard input through "-". Because --output takes the list to a JSON
    // file, standard output stays empty.
    testsupport::RunOptions options;
    options.input = kEveryKind;
    options.env["STDCHECK_HOST"] = std::nullopt;
    const Outcome o = testsupport::run_program(
        STDCHECK_BINARY,
        {"batch", "-", "--no-store", "--host", site_.host(), "--output", json, "--report", md},
        options);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(std::filesystem::exists(json));
    std::ifstream in(md, std::ios::binary);
    const std::string markdown((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(markdown.find("- 清单：标准输入\n"), std::string::npos) << markdown;
    // Both tables have one row more than their entries: 5 rows in 全部 and the 4 needs of
    // kEveryKind.
    EXPECT_EQ(reporttest::markdown_table(markdown, "## 全部").size(), 6u);
    EXPECT_EQ(reporttest::markdown_table(markdown, "## 需处理").size(), 5u);
}

// Each case also runs without --fail-on to show that the flag alone turns a finding into exit 4.
// "changed" on kEveryKind is 0 because --no-store leaves nothing to compare with.
TEST_F(Attention, FailOnExitsFourWhenSomethingApplies) {
    const struct {
        const char* name;
        const char* numbers;
        const char* words;
        int code;
    } cases[] = {
        {"outdated", kEveryKind, "outdated", stdcheck::kExitNeedsAttention},
        {"a newer edition coming is outdated", "JGJ 130-2011\n", "outdated",
         stdcheck::kExitNeedsAttention},
        {"未知 is outdated", "GB/T99999-2020\n", "outdated", stdcheck::kExitNeedsAttention},
        {"nothing outdated", "GB/T50001-2017\nGB50016-2014\n", "outdated", 0},
        {"nothing changed on a first check", kEveryKind, "changed", 0},
        {"either word", kEveryKind, "changed,outdated", stdcheck::kExitNeedsAttention},
    };
    for (const auto& c : cases) {
        const std::string file = list("list.txt", c.numbers);
        const Outcome o = batch(file, {"--no-store", "--fail-on", c.words});
        EXPECT_EQ(o.code, c.code) << c.name << ": " << o.err;
        const Outcome without = batch(file, {"--no-store"});
        EXPECT_EQ(without.code, 0) << c.name << ": without --fail-on";
    }
}

// A row changed since its last check is "changed"; the report counts and lists it.
TEST_F(Attention, FailOnChangedAfterAChange) {
    // The first run uses the test's store against old_site, where GB/T 50001-2010 is current, so
    // its answers are stored.
    const std::string file = list("list.txt", "GB/T50001-2010\nGB/T99999-2020\n");
    search_site::SearchSite::Options before;
    before.fixtures = {{"GBT50001", "GB/T 50001-2010", "房屋建筑制图统一标准", "2010-08-18",
                        "住房和城乡建设部", "现行"}};
    search_site::SearchSite old_site(before);
    const Outcome first = batch(file, {"--fail-on", "changed"}, &old_site);
    EXPECT_EQ(first.code, 0) << first.err;

    const std::string page = dir_ + "/changed.html";
    // The second run asks site_, which lists the 2017 edition, so one row changed. GB/T99999-2020
    // stays 未知 and is listed but not counted as changed.
    const Outcome second =
        batch(file, {"--max-age", "0", "--fail-on", "changed", "--report", page});
    EXPECT_EQ(second.code, stdcheck::kExitNeedsAttention) << second.err;
    const reporttest::ReadReport report = reporttest::read_report(page);
    EXPECT_EQ(report.counts.at("较上次变化").first, "1");
    ASSERT_EQ(report.needs.size(), 2u);
    EXPECT_EQ(report.needs[1].at(1), "未知");
    EXPECT_NE(report.needs[0].at(4).find("新版本 GB/T 50001-2017"), std::string::npos)
        << report.needs[0].at(4);

    // A third run with the same answers as the second finds nothing new and exits 0.
    const Outcome third = batch(file, {"--max-age", "0", "--fail-on", "changed"});
    EXPECT_EQ(third.code, 0) << "the same answer again is no change: " << third.err;
}

// Unanswered (3) wins over 4, and the report is written all the same.
TEST_F(Attention, UnansweredWinsOverNeedsAttention) {
    // Every request fails with 500 and no retries, so rows go unanswered; kExitUnanswered is
    // expected even though --fail-on outdated also applies.
    site_.set_fault_for_all({search_site::FaultKind::kStatus, 0, 500});
    const std::string page = dir_ + "/failed.md";
    const Outcome o =
        batch(list("list.txt", kEveryKind),
              {"--no-store", "--retries", "0", "--fail-on", "outdated", "--report", page});
    EXPECT_EQ(o.code, stdcheck::kExitUnanswered) << o.err;
    EXPECT_TRUE(std::filesystem::exists(page));
}

// Every bad command line must end with kExitUsage and a stderr line starting "stdcheck: " that
// contains the expected words.
TEST_F(Attention, UsageErrors) {
    const std::string file = list("list.txt", "GB/T50001-2017\n");
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"batch", file, "--fail-on", "new"}, "--fail-on 只接受 changed、outdated"},
        {{"batch", file, "--fail-on", "changed,"}, "--fail-on 只接受"},
        {{"batch", file, "--fail-on", "changed", "--fail-on", "outdated"}, "--fail-on 只能给一次"},
        {{"batch", file, "--report", dir_ + "/report.pdf"}, "--report 的文件名须以 .html 或 .md"},
        {{"batch", file, "--report", file + ".html", "--output", file + ".html", "--format", "csv"},
         "与要读的清单、--output 或另一个 --report 是同一个文件"},
        {{"query", "GB/T50001-2017", "--fail-on", "changed"}, "--report 和 --fail-on 只用于 batch"},
        {{"--fail-on", "changed"}, "缺少命令"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // --host is appended to every case, even the one with no command, so only the named error
        // can be at fault.
        args.insert(args.end(), {"--host", site_.host()});
        testsupport::RunOptions options;
        options.env["STDCHECK_HOST"] = std::nullopt;
        const Outcome o = testsupport::run_program(STDCHECK_BINARY, args, options);
        EXPECT_EQ(o.code, stdcheck::kExitUsage) << c.said;
        EXPECT_EQ(o.err.rfind(std::string("stdcheck: "), 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
    }
    // No case reached the site, so each argument error stops the program before any query.
    EXPECT_TRUE(site_.requests().empty());
}

// A place that cannot take the report is told before the batch runs.
TEST_F(Attention, AReportThatCannotBeWrittenIsToldFirst) {
    // A report in a directory that does not exist is refused with a usage error naming the path,
    // and the site is never asked.
    const Outcome o = batch(list("list.txt", "GB/T50001-2017\n"),
                            {"--no-store", "--report", "/nonexistent/dir/report.html"});
    EXPECT_EQ(o.code, stdcheck::kExitUsage);
    EXPECT_EQ(o.err.rfind("stdcheck: 无法写入 /nonexistent/dir/report.html：", 0), 0u) << o.err;
    EXPECT_TRUE(site_.requests().empty());
}

}  // namespace
