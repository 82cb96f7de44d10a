// Every line the program writes for a person is Chinese, in the window's
// words: usage errors of each command, lists that cannot be read or hold no
// number, notes on what a list left out, write-back refusals, the lines a
// batch ends with, and --help. Option names, paths and numbers stand among
// the Chinese as typed; an English sentence is a message nobody translated.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"
#include "tools/search_site/search_site.h"

namespace {

using testsupport::Outcome;

// Whether the UTF-8 line holds a CJK ideograph.
bool holds_chinese(std::string_view line) {
    // Only a lead byte whose top four bits are 1110 starts a three-byte sequence, and the bound
    // keeps both following bytes inside the line, so a sequence cut off at the end is ignored.
    for (std::size_t i = 0; i + 2 < line.size(); ++i) {
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(line[at]); };
        if ((byte(i) & 0xF0) != 0xE0) continue;
        // The code point joins the lead byte's low four bits with six bits from each of the next
        // two bytes: 中, bytes E4 B8 AD, gives 0x4000 + 0xE00 + 0x2D = 0x4E2D, inside the range,
        // while a full-width colon (U+FF1A) is three bytes too but falls outside it.
        const unsigned point =
            (byte(i) & 0x0Fu) << 12 | (byte(i + 1) & 0x3Fu) << 6 | (byte(i + 2) & 0x3Fu);
        if (point >= 0x4E00 && point <= 0x9FFF) return true;
    }
    return false;
}

// The first run of three or more lowercase English words in the line, "" when
// there is none. Option names, paths and file names are no words, and a
// Chinese character ends a run.
std::string english_run(std::string_view line) {
    // Only these marks are stripped, and only from a token's ends: "stdcheck:" becomes the word
    // "stdcheck", while "changed,outdated" keeps its inner comma and is no word.
    constexpr std::string_view kPunctuation = ",.;:!?()[]\"'";
    std::vector<std::string> run;
    std::string token;
    // A lowercase word extends the run, and any other token breaks a run of fewer than three, so
    // "FILE" or "/x/a.txt" ends one; a token of punctuation alone strips to nothing and leaves the
    // run as it was.
    const auto end_token = [&] {
        const std::size_t first = token.find_first_not_of(kPunctuation);
        const std::string word =
            first == std::string::npos
                ? std::string()
                : token.substr(first, token.find_last_not_of(kPunctuation) - first + 1);
        token.clear();
        if (word.empty()) return;
        if (word.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) {
            run.push_back(word);
        } else if (run.size() < 3) {
            run.clear();
        }
    };
    for (const char c : line) {
        if (run.size() >= 3) break;
        // Every byte of a multi-byte UTF-8 character, Chinese or full-width punctuation alike,
        // closes the token and breaks a run shorter than three.
        if (static_cast<unsigned char>(c) >= 0x80) {
            end_token();
            if (run.size() < 3) run.clear();
        } else if (c == ' ' || c == '\t') {
            end_token();
        } else {
            token.push_back(c);
        }
    }
    // The last token has no space after it to end it.
    end_token();
    if (run.size() < 3) return {};
    std::string words;
    for (const std::string& w : run)
        words += (words.empty() ? "" : " ") + w;
    return words;
}

// The second case traces the rule: the Chinese bytes and "/x/a.txt:" each clear the run, "No" is
// not lowercase, and "such file or" reaches three words before "directory" is read.
TEST(EnglishRun, FindsSentencesNotOptionsOrPaths) {
    EXPECT_EQ(english_run("stdcheck: unknown option --bogus"), "stdcheck unknown option");
    EXPECT_EQ(english_run("无法读取 /x/a.txt: No such file or directory"), "such file or");
    EXPECT_EQ(english_run("stdcheck: 无法读取 /x/a.txt：没有这个文件或文件夹"), "");
    EXPECT_EQ(english_run("  stdcheck batch FILE [--speed N] [--format F]"), "");
    EXPECT_EQ(english_run("或 changed,outdated；stdcheck query 和 stdcheck batch"), "");
}

// Each line of the outputs, terminal redraws and escapes taken apart.
std::vector<std::string> lines_of(std::string text) {
    // The erase-to-end-of-line escape that a terminal redraw writes is removed first, so it
    // neither splits a line nor stays in one.
    for (std::size_t at; (at = text.find("\x1b[K")) != std::string::npos;)
        text.erase(at, 3);
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        // A carriage return also ends a line, so each progress redraw is checked as a line of its
        // own; empty pieces are dropped, since they hold no Chinese and would fail.
        if (c == '\n' || c == '\r') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A line that is a command's usage, in --help, is made of its options.
bool usage_line(const std::string& line) {
    // Nine characters are compared, the command name and its space; a line starting with '['
    // carries more of a usage's options. Such lines still go through english_run.
    const std::size_t start = line.find_first_not_of(' ');
    return start != std::string::npos &&
           (line.compare(start, 9, "stdcheck ") == 0 || line[start] == '[');
}

// One run of the program and what it must answer; its name also names the generated test, so it
// must be a valid test name.
struct MessageCase {
    const char* name;
    // DIR, HOST, OLDHOST and BLOCKEDHOST stand for the scratch folder and the
    // three stand-in sites; a word that starts with one is completed.
    std::vector<std::string> args;
    // The exit code expected: 2 for refused usage or lists, 3 where the site gave no usable
    // answer, 1 for a failed write or no window, 0 otherwise, as the cases below use them.
    int code;
    // A part of the output that names this very message, so that a case
    // cannot pass on another one.
    const char* says;
    bool terminal = false;              // standard error on a terminal
    const char* stdout_file = "";       // standard output into this file
    // When not empty, this run goes first on the same store and must exit 0, so a case can see
    // what an earlier check kept.
    std::vector<std::string> before{};  // a run before, on the same store
    // Unsets the display variables, for the no_window case, which with no arguments then expects
    // exit 1 and a message naming the window.
    bool no_display = false;
    friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
};

class Messages : public ::testing::TestWithParam<MessageCase> {
  protected:
    void SetUp() override {
        // Each case gets its own folder, and the lists below are made fresh for every case.
        std::filesystem::create_directories(dir_);
        write("none.txt", "清单\n说明\n");
        // A number, then a line of 70 << 10 = 71680 bytes, then a line without a number:
        // left_out_and_progress expects a note on the over-long line.
        write("numbers.txt", "GB/T50001-2010\n" + std::string(70 << 10, 'x') + "\n无编号的一行\n");
        write("list.csv", "标准编号\nGB/T50001-2010\n");
        write("list.xls", "标准编号\nGB/T50001-2010\n");
        // Starts like a zip archive but holds none; not_a_workbook expects it refused as an
        // unreadable table.
        write("bad.xlsx", "PK\x03\x04 no archive");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }

    Outcome run(const std::vector<std::string>& pattern, const MessageCase& c) {
        std::vector<std::string> args;
        // Only a prefix is replaced, and only by the first placeholder that matches: "DIR/s"
        // becomes dir_ + "/s", "BLOCKEDHOST" the blocked site's host; other arguments pass as they
        // are.
        for (std::string arg : pattern) {
            for (const auto& [word, value] :
                 {std::pair<std::string, std::string>{"BLOCKEDHOST", blocked_.host()},
                  {"OLDHOST", old_.host()},
                  {"HOST", site_.host()},
                  {"DIR", dir_}}) {
                if (arg.rfind(word, 0) == 0) {
                    arg.replace(0, word.size(), value);
                    break;
                }
            }
            args.push_back(arg);
        }
        testsupport::RunOptions options;
        // The store and both XDG folders lie inside dir_, so the before run and the case share one
        // store, and TearDown removes everything the program kept.
        options.env["STDCHECK_STORE"] = dir_ + "/answers.sqlite";
        options.env["STDCHECK_HOST"] = std::nullopt;
        options.env["XDG_DATA_HOME"] = dir_ + "/data";
        options.env["XDG_CONFIG_HOME"] = dir_ + "/config";
        options.stderr_terminal = c.terminal;
        options.stdout_file = c.stdout_file;
        if (c.no_display) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                options.env[name] = std::nullopt;
        }
        return testsupport::run_program(STDCHECK_BINARY, args, options);
    }

    // A site that lists only GB/T 50001-2010, as 现行: the before run of changed_since_last_time
    // keeps that answer, and the later run against the default site, with --max-age 0 to ask
    // again, must report one change.
    static search_site::SearchSite::Options older() {
        search_site::SearchSite::Options o;
        o.fixtures = {{"GBT50001", "GB/T 50001-2010", "房屋建筑制图统一标准", "2010-08-18",
                       "住房和城乡建设部", "现行"}};
        return o;
    }

    // The process id and the case name keep parallel runs and different cases out of each other's
    // folders.
    const std::string dir_ =
        ::testing::TempDir() + "cli_messages_" + std::to_string(::getpid()) + "_" + GetParam().name;
    search_site::SearchSite site_;
    search_site::SearchSite old_{older()};
    search_site::SearchSite blocked_;
};

TEST_P(Messages, EveryLineIsChinese) {
    const MessageCase& c = GetParam();
    // Every page from blocked_ comes back empty before any run asks it; unreadable_pages expects
    // exit 3 and a count of one row.
    blocked_.set_fault_for_all({search_site::FaultKind::kEmpty});
    if (!c.before.empty()) {
        // ASSERT stops the case here, since without the earlier answers the change it looks for
        // could not appear.
        ASSERT_EQ(run(c.before, c).code, 0);
    }
    const Outcome o = run(c.args, c);
    EXPECT_EQ(o.code, c.code) << o.err;
    // A message may go to either stream, so says is sought in both together and every line of both
    // is checked.
    const std::string both = o.out + o.err;
    EXPECT_NE(both.find(c.says), std::string::npos) << both;
    for (const std::string& line : lines_of(both)) {
        // A line passes with a Chinese character, or as a usage line of --help; either way no run
        // of three English words may stand in it.
        EXPECT_TRUE(holds_chinese(line) || usage_line(line)) << line;
        EXPECT_EQ(english_run(line), "") << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Messages,
    ::testing::Values(
        // Usage errors, of the window's options and of each command.
        MessageCase{"window_store_twice", {"--store", "DIR/s", "--no-store"}, 2, "不能同时给"},
        MessageCase{"no_command", {"--fail-on", "changed"}, 2, "缺少命令"},
        MessageCase{"unknown_option", {"--bogus"}, 2, "不认识的选项 --bogus"},
        MessageCase{"unknown_command", {"check", "x"}, 2, "不认识的命令 check"},
        MessageCase{"option_without_value", {"query", "x", "--host"}, 2, "--host 后面要给"},
        MessageCase{"host_https", {"query", "x", "--host", "https://a/"}, 2, "不支持 https://"},
        MessageCase{"query_without_number", {"query"}, 2, "query 需要标准编号"},
        MessageCase{"query_with_format", {"query", "x", "--format", "json"}, 2, "只用于 batch"},
        MessageCase{"query_extra_argument", {"query", "a", "b"}, 2, "多余的参数 b"},
        MessageCase{"batch_without_file", {"batch"}, 2, "batch 需要清单文件"},
        MessageCase{"batch_speed", {"batch", "x", "--speed", "0"}, 2, "--speed 只接受"},
        MessageCase{"batch_retries", {"batch", "x", "--retries", "two"}, 2, "--retries 只接受"},
        MessageCase{"batch_format", {"batch", "x", "--format", "xls"}, 2, "--format 只接受"},
        MessageCase{"batch_max_age", {"batch", "x", "--max-age", "7w"}, 2, "不是时长"},
        MessageCase{"batch_output_kind", {"batch", "x", "--output", "o.doc"}, 2, "扩展名"},
        MessageCase{"batch_format_against_output",
                    {"batch", "x", "--format", "csv", "--output", "o.json"},
                    2,
                    "--output 却是 .json 文件"},
        MessageCase{
            "batch_xlsx_to_terminal", {"batch", "x", "--format", "xlsx"}, 2, "需要 --output"},
        MessageCase{"batch_fail_on", {"batch", "x", "--fail-on", "new"}, 2, "--fail-on 只接受"},
        MessageCase{"history_without_number", {"history"}, 2, "history 需要标准编号"},
        MessageCase{"history_with_output", {"history", "x", "--output", "o"}, 2, "history 只接受"},
        MessageCase{"schedule_without_file", {"schedule"}, 2, "schedule 需要清单文件"},
        MessageCase{"schedule_with_format", {"schedule", "x", "--format", "csv"}, 2, "只接受"},
        MessageCase{
            "schedule_every", {"schedule", "DIR/numbers.txt", "--every", "5h"}, 2, "无法安排"},
        MessageCase{"every_for_batch", {"batch", "x", "--every", "7d"}, 2, "只用于 schedule"},
        // Lists that cannot be read, or hold no number.
        MessageCase{"no_such_file", {"batch", "DIR/nosuch.xlsx"}, 2, "没有这个文件或文件夹"},
        MessageCase{"folder", {"batch", "DIR"}, 2, "这是文件夹，不是文件"},
        MessageCase{"not_a_workbook", {"batch", "DIR/bad.xlsx"}, 2, "不是可读的表格"},
        MessageCase{"no_numbers", {"batch", "DIR/none.txt"}, 2, "中没有找到标准编号"},
        MessageCase{"wps_spreadsheet", {"batch", "DIR/list.et"}, 2, "请另存为 .xlsx"},
        // Write-back refusals.
        MessageCase{"annotate_a_text_list",
                    {"batch", "DIR/numbers.txt", "--annotate", "--output", "DIR/o.txt"},
                    2,
                    "--annotate 只能写回"},
        MessageCase{"annotate_an_xls_as_an_xls",
                    {"batch", "DIR/list.xls", "--annotate", "--output", "DIR/o.xls"},
                    2,
                    "--output 须是 .xlsx 文件"},
        MessageCase{"annotate_a_pdf",
                    {"batch", "DIR/a.pdf", "--annotate", "--output", "DIR/o.pdf"},
                    2,
                    "加不了批注"},
        MessageCase{"annotate_into_another_kind",
                    {"batch", "DIR/list.csv", "--annotate", "--output", "DIR/o.xlsx"},
                    2,
                    "须与清单一样是 .csv 文件"},
        MessageCase{"annotate_nowhere",
                    {"batch", "DIR/list.csv", "--annotate", "--output", "DIR/no/o.csv"},
                    2,
                    "无法写入"},
        MessageCase{"export_over_the_list",
                    {"batch", "DIR/list.csv", "--output", "DIR/list.csv", "--format", "csv"},
                    2,
                    "就是要读的清单"},
        // A batch: the notes on what the list left out, the progress and the
        // lines it ends with, on a terminal and off one.
        MessageCase{"left_out_and_progress",
                    {"batch", "DIR/numbers.txt", "--host", "HOST"},
                    0,
                    "处过长未读",
                    true},
        MessageCase{"changed_since_last_time",
                    {"batch", "DIR/list.csv", "--host", "HOST", "--max-age", "0"},
                    0,
                    "较上次变化 1",
                    false,
                    "",
                    {"batch", "DIR/list.csv", "--host", "OLDHOST"}},
        MessageCase{"unreadable_pages",
                    {"batch", "DIR/list.csv", "--host", "BLOCKEDHOST"},
                    3,
                    "网站返回的页面无法识别（1 行）"},
        MessageCase{"site_not_there",
                    {"batch", "DIR/list.csv", "--host", "127.0.0.1:1"},
                    3,
                    "无法连接网站 127.0.0.1:1"},
        MessageCase{"standard_output_full",
                    {"batch", "DIR/list.csv", "--host", "HOST"},
                    1,
                    "无法写入标准输出",
                    false,
                    "/dev/full"},
        MessageCase{"store_unusable",
                    {"batch", "DIR/list.csv", "--host", "HOST", "--store", "DIR"},
                    0,
                    "本次不使用本地记录"},
        MessageCase{"history_of_nothing", {"history", "GB/T50001-2010"}, 0, "的查询记录"},
        MessageCase{"no_schedules", {"schedule", "--list"}, 0, "没有定期复查"},
        MessageCase{
            "remove_no_schedule", {"schedule", "--remove", "DIR/list.csv"}, 2, "的定期复查"},
        MessageCase{"no_window", {}, 1, "窗口", false, "", {}, true},
        MessageCase{"help", {"--help"}, 0, "--comment-all"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
