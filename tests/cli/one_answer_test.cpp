// One question, one answer: `stdcheck query` and a batch row say the same of
// every edition the stand-in site lists, and a query after a batch reads the
// batch's kept answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/export_support.h"
#include "tests/support/run_program.h"
#include "tools/search_site/search_site.h"

namespace {

using testsupport::Outcome;

class OneAnswer : public ::testing::Test {
  protected:
    OneAnswer() {
        std::string pattern = ::testing::TempDir() + "one_answer_XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    }
    ~OneAnswer() override { std::filesystem::remove_all(dir_); }

    Outcome stdcheck(std::vector<std::string> args) {
        testsupport::RunOptions options;
        options.env["STDCHECK_HOST"] = std::nullopt;
        options.env["STDCHECK_STORE"] = std::nullopt;
        options.env["XDG_DATA_HOME"] = dir_;
        args.insert(args.end(), {"--host", site_.host()});
        return testsupport::run_program(STDCHECK_BINARY, std::move(args), options);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string dir_;
    search_site::SearchSite site_;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> split(const std::string& joined, const std::string& by) {
    std::vector<std::string> parts;
    if (joined.empty()) return parts;
    std::size_t from = 0;
    for (std::size_t at; (at = joined.find(by, from)) != std::string::npos; from = at + by.size())
        parts.push_back(joined.substr(from, at - from));
    parts.push_back(joined.substr(from));
    return parts;
}

// The status word the report's first line gives.
std::string report_status(const std::vector<std::string>& lines) {
    if (lines.empty()) return "";
    if (lines[0] == "状态未知") return "未知";
    const std::string label = "标准状态：";
    return lines[0].rfind(label, 0) == 0 ? lines[0].substr(label.size()) : lines[0];
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// For every number the site lists, as people would type it: the query's
// status, latest edition, notes and reason are the batch row's, and so is
// the exit code (a row whose detail page is dead is unanswered either way).
TEST_F(OneAnswer, TheQueryAndTheBatchAgreeOnEveryFixture) {
    std::set<std::string> numbers;
    for (const search_site::Edition& e : search_site::default_fixtures()) {
        std::string number = e.number;
        const std::string wide_space = "　";
        while (number.size() >= wide_space.size() &&
               number.compare(number.size() - wide_space.size(), wide_space.size(), wide_space) ==
                   0)
            number.erase(number.size() - wide_space.size());
        numbers.insert(number);
    }
    ASSERT_GE(numbers.size(), 25u);
    for (const std::string& number : numbers) {
        const std::string json = dir_ + "/row.json";
        const Outcome batch = stdcheck({"batch", file("one.txt", number + "\r\n"), "--no-store",
                                        "--format", "json", "--output", json});
        const Outcome query = stdcheck({"query", number, "--no-store"});
        EXPECT_EQ(query.code, batch.code) << number << "\n" << query.err << batch.err;
        const exporttest::Facts row = exporttest::read_back("json", json);
        const std::vector<std::string> report = lines_of(query.out);
        const std::string status = row.get("text", "0.status");
        EXPECT_EQ(report_status(report), status) << number << "\n" << query.out;
        const std::string latest = row.get("text", "0.latest_number");
        if (!latest.empty()) {
            EXPECT_TRUE(has_line(report, "最新标准：" + latest) ||
                        has_line(report, "标准编号：" + latest))
                << number << ": " << latest << "\n"
                << query.out;
        }
        for (const std::string& note : split(row.get("text", "0.note"), "；"))
            EXPECT_TRUE(has_line(report, note)) << number << ": " << note << "\n" << query.out;
        if (const std::string reason = row.get("text", "0.reason");
            !reason.empty() && status == "未知") {
            EXPECT_TRUE(has_line(report, reason)) << number << ": " << reason << "\n" << query.out;
        }
    }
}

// A query after a batch with the same store asks the site nothing, the
// replacements' detail pages included; a batch after a query reads the
// query's answer. Both are kept as checks the history shows.
TEST_F(OneAnswer, TheQueryAndTheBatchShareTheStore) {
    const std::string store = dir_ + "/answers.sqlite";
    const Outcome batch =
        stdcheck({"batch", file("list.txt", "GBJ 16-87\r\nGB/T50001-2010\r\n"), "--store", store});
    ASSERT_EQ(batch.code, 0) << batch.err;
    site_.clear_requests();
    const Outcome query = stdcheck({"query", "GBJ 16-87", "--store", store});
    EXPECT_EQ(query.code, 0) << query.err;
    EXPECT_TRUE(site_.requests().empty()) << site_.requests().front().target;
    const std::vector<std::string> report = lines_of(query.out);
    EXPECT_EQ(report_status(report), "有新标准") << query.out;
    EXPECT_TRUE(has_line(report, "替代：GBJ 16-87 → GB 50016-2006 → GB 50016-2014")) << query.out;

    // --max-age 0 asks the site again, as the batch's does.
    const Outcome fresh = stdcheck({"query", "GBJ 16-87", "--store", store, "--max-age", "0"});
    EXPECT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_FALSE(site_.requests().empty());

    site_.clear_requests();
    const Outcome first = stdcheck({"query", "JGJ 130-2011", "--store", store});
    ASSERT_EQ(first.code, 0) << first.err;
    site_.clear_requests();
    const std::string json = dir_ + "/after.json";
    const Outcome after = stdcheck({"batch", file("after.txt", "JGJ 130-2011\r\n"), "--store",
                                    store, "--format", "json", "--output", json});
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_TRUE(site_.requests().empty());
    EXPECT_EQ(exporttest::read_back("json", json).get("other", "0.from_store"), "True");

    const Outcome history = stdcheck({"history", "GBJ 16-87", "--store", store});
    EXPECT_EQ(lines_of(history.out).size(), 3u) << history.out;  // the batch's and two queries'
}

}  // namespace
