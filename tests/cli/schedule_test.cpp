// stdcheck schedule, and batch --notify as the scheduled service runs it,
// each as a separate process: units under a private XDG_CONFIG_HOME, no user
// manager reachable, notifications to a stand-in server on a private bus.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "batch/attention.h"
#include "batch/statuses.h"
#include "cli/notify.h"
#include "tests/support/run_program.h"
#include "text/utf8.h"
#include "tools/search_site/search_site.h"

namespace {

using testsupport::Outcome;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ExecStart='s words as systemd reads the quoting the schedule writes.
std::vector<std::string> exec_words(const std::string& service) {
    const std::string key = "\nExecStart=";
    const std::size_t at = service.find(key);
    if (at == std::string::npos) return {};
    const std::string line =
        service.substr(at + key.size(), service.find('\n', at + 1) - at - key.size());
    std::vector<std::string> words;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '"') continue;
        std::string word;
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            if (line.compare(i, 2, "\\x") == 0 && i + 3 < line.size()) {
                word.push_back(static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
                i += 3;
                continue;
            }
            if (line[i] == '\\' || ((line[i] == '%' || line[i] == '$') && i + 1 < line.size() &&
                                    line[i + 1] == line[i]))
                ++i;
            word.push_back(line[i]);
        }
        words.push_back(word);
    }
    return words;
}

class Schedule : public ::testing::Test {
  protected:
    Schedule() {
        std::string pattern = ::testing::TempDir() + "schedule_XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
        std::filesystem::create_directories(dir_ + "/run");
        units_ = dir_ + "/config/systemd/user";
    }
    ~Schedule() override { std::filesystem::remove_all(dir_); }

    std::string list(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // An empty runtime folder and no bus: no user manager answers, and the
    // user's own is never touched.
    testsupport::RunOptions options() const {
        testsupport::RunOptions o;
        o.env["XDG_CONFIG_HOME"] = dir_ + "/config";
        o.env["XDG_RUNTIME_DIR"] = dir_ + "/run";
        o.env["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
        o.env["XDG_DATA_HOME"] = dir_ + "/data";
        o.env["STDCHECK_STORE"] = std::nullopt;
        return o;
    }
    Outcome stdcheck(std::vector<std::string> args) const {
        return testsupport::run_program(STDCHECK_BINARY, std::move(args), options());
    }
    // systemd's own reading of every unit written; nullopt where systemd-analyze
    // is not installed.
    std::optional<Outcome> systemd_verify() const {
        const char* analyze = "/usr/bin/systemd-analyze";
        if (::access(analyze, X_OK) != 0) return std::nullopt;
        std::vector<std::string> args = {"--user", "verify"};
        for (const auto& e : std::filesystem::directory_iterator(units_))
            args.push_back(e.path().string());
        return testsupport::run_program(analyze, args, options());
    }

    std::string dir_;
    std::string units_;
};

std::string only_unit(const std::string& folder, const std::string& extension) {
    std::string found;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == extension) found = e.path().string();
    return found;
}

// The units are written whatever the path holds, systemd accepts them, and
// with no user manager one line says the timer is not enabled.
TEST_F(Schedule, WritesUnitsSystemdAcceptsAndSaysWhenNoManagerRuns) {
    const std::string file = list("我的 清单 100%/$外来文件清单.csv", "GB/T50001-2010\r\n");
    const Outcome o = stdcheck({"schedule", file, "--every", "7d", "--annotate"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.err.find("没有运行中的 systemd 用户管理器"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;

    const std::string service = only_unit(units_, ".service");
    const std::string timer = only_unit(units_, ".timer");
    ASSERT_FALSE(service.empty());
    ASSERT_FALSE(timer.empty());
    const std::string timer_text = read_all(timer);
    // Weekly on Mondays, not counted from each month's 1st.
    EXPECT_NE(timer_text.find("\nOnCalendar=Mon *-*-* 03:00:00\n"), std::string::npos)
        << timer_text;
    EXPECT_NE(timer_text.find("\nPersistent=true\n"), std::string::npos) << timer_text;
    const std::vector<std::string> words = exec_words(read_all(service));
    const std::vector<std::string> expected = {
        std::filesystem::canonical(STDCHECK_BINARY).string(),
        "batch",
        file,
        "--report",
        dir_ + "/我的 清单 100%/$外来文件清单（查新报告）.html",
        "--fail-on",
        "outdated",
        "--notify",
        "--annotate",
        "--output",
        file};
    EXPECT_EQ(words, expected) << read_all(service);

    const std::optional<Outcome> verify = systemd_verify();
    if (!verify) GTEST_SKIP() << "systemd-analyze is not installed";
    EXPECT_EQ(verify->code, 0) << verify->out << verify->err;
    EXPECT_EQ(verify->err, "");
}

// A file name that is not UTF-8 (GBK, from a Windows archive) gets units
// systemd loads, the service run on the name's own bytes; --list and the
// messages show it readably, and --remove finds it.
TEST_F(Schedule, ANameThatIsNotUtf8IsScheduledAsItIs) {
    const std::string gbk = "\xB1\xED\xB8\xF1 100%";  // 表格 in GBK
    const std::string shown = dir_ + "/\\xB1\\xED\\xB8\\xF1 100%.csv";
    const std::string file = list(gbk + ".csv", "GB/T50001-2010\r\n");
    const Outcome o = stdcheck({"schedule", file});
    EXPECT_EQ(o.code, 0) << o.err;
    const std::vector<std::string> words = exec_words(read_all(only_unit(units_, ".service")));
    ASSERT_GE(words.size(), 5u);
    EXPECT_EQ(words[2], file);
    EXPECT_EQ(words[4], dir_ + "/" + gbk + "（查新报告）.html");
    // systemd reads a unit's lines as UTF-8 but for its comments.
    for (const auto& e : std::filesystem::directory_iterator(units_)) {
        std::istringstream lines(read_all(e.path().string()));
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.starts_with("#") || text::is_valid_utf8(line)) << line;
    }
    const Outcome listed = stdcheck({"schedule", "--list"});
    EXPECT_EQ(listed.out, shown + "\t每 30d\n");
    if (const std::optional<Outcome> verify = systemd_verify()) {
        EXPECT_EQ(verify->code, 0) << verify->out << verify->err;
        EXPECT_EQ(verify->err, "");
    }
    const Outcome removed = stdcheck({"schedule", "--remove", file});
    EXPECT_EQ(removed.code, 0) << removed.err;
    EXPECT_EQ(removed.out, "已取消 " + shown + " 的定期复查\n");
    EXPECT_EQ(stdcheck({"schedule", "--list"}).out, "没有定期复查\n");
}

// A schedule made with a relative path is found by that path once the file is gone.
TEST_F(Schedule, RemoveFindsTheScheduleOfADeletedFile) {
    const std::string file = list("work/reg.csv", "GB/T50001-2010\r\n");
    testsupport::RunOptions in_work = options();
    in_work.cwd = dir_ + "/work";
    ASSERT_EQ(testsupport::run_program(STDCHECK_BINARY, {"schedule", "reg.csv"}, in_work).code, 0);
    std::filesystem::remove(file);
    EXPECT_EQ(stdcheck({"schedule", "--list"}).out, file + "\t每 30d\n");
    const Outcome removed =
        testsupport::run_program(STDCHECK_BINARY, {"schedule", "--remove", "reg.csv"}, in_work);
    EXPECT_EQ(removed.code, 0) << removed.err;
    EXPECT_EQ(stdcheck({"schedule", "--list"}).out, "没有定期复查\n");
}

TEST_F(Schedule, ListAndRemove) {
    const std::string a = list("a.txt", "GB/T50001-2010\n");
    const std::string b = list("b.xlsx", "");
    EXPECT_EQ(stdcheck({"schedule", "--list"}).out, "没有定期复查\n");
    ASSERT_EQ(stdcheck({"schedule", a}).code, 0);
    ASSERT_EQ(stdcheck({"schedule", b, "--every", "12h", "--annotate"}).code, 0);
    // Again for the same file: the one schedule is rewritten, not doubled.
    ASSERT_EQ(stdcheck({"schedule", a, "--every", "30d"}).code, 0);
    const Outcome listed = stdcheck({"schedule", "--list"});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out, a + "\t每 30d\n" + b + "\t每 12h\t结果写回清单\n");

    const Outcome removed = stdcheck({"schedule", "--remove", a});
    EXPECT_EQ(removed.code, 0) << removed.err;
    EXPECT_EQ(stdcheck({"schedule", "--list"}).out, b + "\t每 12h\t结果写回清单\n");
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(units_))
        files += !e.is_directory();
    EXPECT_EQ(files, 2u);

    const Outcome again = stdcheck({"schedule", "--remove", a});
    EXPECT_EQ(again.code, 2);
    EXPECT_NE(again.err.find("没有 " + a + " 的定期复查"), std::string::npos) << again.err;
}

TEST_F(Schedule, WhatCannotBeScheduledIsOneLineAndExitCodeTwo) {
    const std::string text = list("a.txt", "GB/T50001-2010\n");
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"every_not_offered", {"schedule", text, "--every", "5h"}, "--every 5h 无法安排"},
        {"no_such_file", {"schedule", dir_ + "/none.xlsx"}, "找不到清单文件"},
        {"annotate_a_text_list", {"schedule", text, "--annotate"}, "--annotate 只能写回"},
        {"no_file", {"schedule"}, "schedule 需要清单文件 FILE"},
        {"list_with_a_file", {"schedule", "--list", text}, "--list 不接受别的参数"},
        {"every_for_batch", {"batch", text, "--every", "7d"}, "只用于 schedule"},
        {"list_with_a_site",
         {"schedule", "--list", "--host", "127.0.0.1:1"},
         "--list 不接受别的参数"},
        {"remove_with_a_store",
         {"schedule", "--remove", text, "--store", dir_ + "/a.sqlite"},
         "--remove 只接受清单文件 FILE"},
        {"no_store", {"schedule", text, "--no-store"}, "schedule 只接受"},
    };
    for (const auto& c : cases) {
        const Outcome o = stdcheck(c.args);
        EXPECT_EQ(o.code, 2) << c.name;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.name << ": " << o.err;
    }
    EXPECT_FALSE(std::filesystem::exists(units_));
}

// A schedule keeps the site, store, sheets and age it was made with: its
// service gives them to every run, --list shows them, and a run asks that
// site (which the timer's environment does not name) and keeps its answers
// in that store.
TEST_F(Schedule, ItsRunsKeepWhatTheScheduleWasMadeWith) {
    search_site::SearchSite site;
    const std::string book = list("登记/外来文件清单.xlsx", "");
    ASSERT_EQ(testsupport::run_program("/usr/bin/python3",
                                       {STDCHECK_REGISTER_BOOK, "covered", book}, options())
                  .code,
              0);
    const std::string store = dir_ + "/共享/answers.sqlite";
    testsupport::RunOptions in_dir = options();
    in_dir.cwd = dir_;  // the store named relative to where the schedule is made
    const Outcome made = testsupport::run_program(
        STDCHECK_BINARY,
        {"schedule", book, "--every", "7d", "--host", "http://" + site.host() + "/", "--store",
         "共享/answers.sqlite", "--sheet", "行业标准", "--max-age", "12h"},
        in_dir);
    ASSERT_EQ(made.code, 0) << made.err;
    const std::vector<std::string> words = exec_words(read_all(only_unit(units_, ".service")));
    const std::vector<std::string> expected = {std::filesystem::canonical(STDCHECK_BINARY).string(),
                                               "batch",
                                               book,
                                               "--report",
                                               dir_ + "/登记/外来文件清单（查新报告）.html",
                                               "--fail-on",
                                               "outdated",
                                               "--notify",
                                               "--host",
                                               site.host(),
                                               "--store",
                                               store,
                                               "--max-age",
                                               "12h",
                                               "--sheet",
                                               "行业标准"};
    EXPECT_EQ(words, expected);
    EXPECT_EQ(stdcheck({"schedule", "--list"}).out, book + "\t每 7d\t网站 " + site.host() +
                                                        "\t工作表 行业标准\t本地记录 " + store +
                                                        "\t沿用 12h 内的记录\n");
    if (const std::optional<Outcome> verify = systemd_verify()) {
        EXPECT_EQ(verify->code, 0) << verify->out << verify->err;
        EXPECT_EQ(verify->err, "");
    }

    // The run as the timer starts it: neither STDCHECK_HOST nor STDCHECK_STORE.
    testsupport::RunOptions timer = options();
    timer.env["STDCHECK_HOST"] = std::nullopt;
    const Outcome run = testsupport::run_program(
        words[0], std::vector<std::string>(words.begin() + 1, words.end()), timer);
    EXPECT_EQ(run.code, 4) << run.err;  // JGJ 130-2011 has a newer edition coming
    std::vector<std::string> searched;
    for (const auto& request : site.requests()) {
        if (request.target.find("keyword=") != std::string::npos)
            searched.push_back(request.target.substr(request.target.find("keyword=")));
    }
    EXPECT_EQ(searched, std::vector<std::string>{"keyword=JGJ130&pageNum=1"});
    EXPECT_TRUE(std::filesystem::exists(store));

    // The site and store the environment names are kept as if given.
    const std::string text = list("env/清单.txt", "JGJ 130-2011\n");
    testsupport::RunOptions named = options();
    named.env["STDCHECK_HOST"] = site.host();
    named.env["STDCHECK_STORE"] = store;
    ASSERT_EQ(testsupport::run_program(STDCHECK_BINARY, {"schedule", text}, named).code, 0);
    const Outcome listed = testsupport::run_program(STDCHECK_BINARY, {"schedule", "--list"}, named);
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(
        listed.out.find(text + "\t每 30d\t网站 " + site.host() + "\t本地记录 " + store + "\n"),
        std::string::npos)
        << listed.out;

    // A sheet the workbook does not have would fail every run: refused now.
    const Outcome missing = stdcheck({"schedule", book, "--sheet", "无此表"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("没有名为“无此表”的工作表，工作簿里有："), std::string::npos)
        << missing.err;
}

// A stand-in notification server on a private session bus, for as long as
// it lives.
class NotificationServer {
  public:
    // `markup`: whether it reads markup in a notification's body.
    explicit NotificationServer(const std::string& log, bool markup = true) : log_(log) {
        pipe_ = ::popen(("exec /usr/bin/python3 " STDCHECK_NOTIFICATION_SERVER " '" + log + "'" +
                         (markup ? "" : " --plain"))
                            .c_str(),
                        "r");
        if (pipe_ == nullptr) return;
        char line[512] = {};
        if (std::fgets(line, sizeof line, pipe_) == nullptr) return;
        std::istringstream in(line);
        in >> pid_ >> address_;
    }
    ~NotificationServer() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        if (pipe_ != nullptr) ::pclose(pipe_);
    }
    const std::string& address() const { return address_; }
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::istringstream in(read_all(log_));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

  private:
    std::string log_;
    FILE* pipe_ = nullptr;
    pid_t pid_ = 0;
    std::string address_;
};

#ifdef STDCHECK_DESKTOP_NOTIFICATIONS
constexpr bool kNotifies = true;
#else
constexpr bool kNotifies = false;
#endif

// The service's command, run as the timer would: one notification naming
// the file when rows need attention, none when every row is 现行, and no
// bus is one line with the exit code unchanged. A program built without the
// window has no notifications to send: the report and the exit code still hold.
TEST_F(Schedule, TheServiceNotifiesOnceWhenRowsNeedAttention) {
    search_site::SearchSite site;
    NotificationServer server(dir_ + "/notifications.log");
    ASSERT_FALSE(server.address().empty()) << "the stand-in notification server did not start";
    const struct {
        const char* name;
        const char* rows;
        std::size_t notifications;
    } cases[] = {
        // A newer edition, and a number the site does not know: two rows, one notification.
        {"two_rows_need_attention", "GB/T50001-2010\r\nGB/T99999-2020\r\nGB/T50001-2017\r\n", 1},
        {"every_row_current", "GB/T50001-2017\r\n", 0},
    };
    for (const auto& c : cases) {
        const std::string file = list(std::string(c.name) + "/清单.csv", c.rows);
        ASSERT_EQ(stdcheck({"schedule", file, "--annotate"}).code, 0);
        const std::string service = read_all(only_unit(units_, ".service"));
        std::vector<std::string> words = exec_words(service);
        std::filesystem::remove_all(units_);
        ASSERT_GE(words.size(), 8u) << service;
        // The service's own command, whole: the report beside the list, exit 4
        // (which the unit counts as success) when rows need attention.
        const std::vector<std::string> args(words.begin() + 1, words.end());
        const std::string report =
            std::filesystem::path(file).parent_path() / "清单（查新报告）.html";
        testsupport::RunOptions o = options();
        o.env["DBUS_SESSION_BUS_ADDRESS"] = server.address();
        o.env["STDCHECK_HOST"] = site.host();
        o.env["STDCHECK_STORE"] = dir_ + "/" + c.name + ".sqlite";
        const std::size_t before = server.calls().size();
        const Outcome run = testsupport::run_program(words[0], args, o);
        EXPECT_EQ(run.code, c.notifications == 1 ? 4 : 0) << c.name << ": " << run.err;
        EXPECT_TRUE(std::filesystem::exists(report)) << report;
        const std::vector<std::string> calls = server.calls();
        ASSERT_EQ(calls.size() - before, kNotifies ? c.notifications : 0u)
            << c.name << ": " << run.err;
        if (kNotifies && c.notifications == 1) {
            EXPECT_EQ(calls.back(), "stdcheck 查新：2 条需处理\t详见 " + report) << c.name;
        }
    }

    const std::string file = list("no_bus/清单.csv", "GB/T50001-2010\r\n");
    testsupport::RunOptions o = options();
    o.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + dir_ + "/no-bus";
    o.env["STDCHECK_HOST"] = site.host();
    const Outcome run = testsupport::run_program(STDCHECK_BINARY, {"batch", file, "--notify"}, o);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("stdcheck: --notify："), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// The body names the report, whose path may hold what a server reading
// markup takes for tags: such a server gets it escaped, one that shows text
// as it is gets it as it is.
TEST_F(Schedule, TheNotificationsBodyReachesTheServerAsText) {
    if (!kNotifies) GTEST_SKIP() << "this build sends no notifications";
    search_site::SearchSite site;
    const struct {
        const char* name;
        bool markup;
        const char* shown;
    } cases[] = {
        {"markup", true, "R&amp;D &lt;b&gt;"},
        {"plain", false, "R&D <b>"},
    };
    for (const auto& c : cases) {
        NotificationServer server(dir_ + "/" + c.name + ".log", c.markup);
        ASSERT_FALSE(server.address().empty()) << "the stand-in notification server did not start";
        const std::string file =
            list(std::string(c.name) + "/R&D <b>/清单.csv", "GB/T50001-2010\r\n");
        const std::string report = dir_ + "/" + c.name + "/R&D <b>/清单（查新报告）.html";
        testsupport::RunOptions o = options();
        o.env["DBUS_SESSION_BUS_ADDRESS"] = server.address();
        o.env["STDCHECK_HOST"] = site.host();
        const Outcome run = testsupport::run_program(
            STDCHECK_BINARY, {"batch", file, "--report", report, "--notify"}, o);
        EXPECT_EQ(run.code, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.name;
        const std::vector<std::string> calls = server.calls();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0], "stdcheck 查新：1 条需处理\t详见 " + dir_ + "/" + c.name + "/" +
                                c.shown + "/清单（查新报告）.html")
            << c.name;
    }
}

// A session bus that takes every connection and never says a word.
class SilentBus {
  public:
    explicit SilentBus(const std::string& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 16) == 0;
    }
    ~SilentBus() { ::close(fd_); }
    bool listening() const { return listening_; }
    std::string address() const { return "unix:path=" + path_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool listening_ = false;
};

// A bus that never answers holds no run up: the notification is given up on
// within its limit, in one line, and the run keeps its own exit code; a stop
// signal while it waits ends the run at once, with no such line.
TEST_F(Schedule, ABusThatNeverAnswersHoldsNoRunUp) {
    if (!kNotifies) GTEST_SKIP() << "this build sends no notifications";
    search_site::SearchSite site;
    SilentBus bus(dir_ + "/bus");
    ASSERT_TRUE(bus.listening());
    const std::string file = list("silent/清单.csv", "GB/T50001-2010\r\n");
    const std::string out = dir_ + "/silent/out.tsv";
    for (const bool signalled : {false, true}) {
        SCOPED_TRACE(signalled ? "signalled" : "left to wait");
        std::filesystem::remove(out);
        testsupport::RunOptions o = options();
        o.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
        o.env["STDCHECK_HOST"] = site.host();
        o.limit = std::chrono::seconds(30);
        if (signalled) {
            // The list is written before the notification is sent.
            o.interrupts = {[out] { return std::filesystem::exists(out); }};
            o.interrupt_signal = SIGTERM;
        }
        const Outcome run = testsupport::run_program(
            STDCHECK_BINARY, {"batch", file, "--output", out, "--notify"}, o);
        ASSERT_FALSE(run.timed_out) << run.err;
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, signalled ? ""
                                     : "stdcheck: --notify：会话总线 " +
                                           std::to_string(stdcheck::kNotifyLimit.count()) +
                                           " 秒内没有应答，未发送桌面通知\n");
    }
}

TEST(NeedsAttention, EveryReasonARowNeedsAttentionAndNoOther) {
    using stdcheck::Status;
    const struct {
        const char* name;
        Status status;
        const char* upcoming;
        const char* change;
        bool needs;
    } cases[] = {
        {"current", Status::kCurrent, "", "", false},
        {"never_reached", Status::kNone, "", "", false},
        {"newer_edition", Status::kNewer, "", "", true},
        {"abolished", Status::kAbolished, "", "", true},
        {"unknown", Status::kUnknown, "", "", true},
        {"current_with_a_newer_coming", Status::kCurrent, "GB 1-2030", "", true},
        {"current_and_changed", Status::kCurrent, "", "x", true},
    };
    for (const auto& c : cases) {
        stdcheck::Row row;
        row.cell(stdcheck::kColumnStatus) = stdcheck::status_text(c.status);
        row.status = c.status;
        row.details.upcoming_number = c.upcoming;
        row.details.change_note = c.change;
        EXPECT_EQ(stdcheck::row_attention(row) != stdcheck::Attention::kNone, c.needs) << c.name;
    }
}

}  // namespace
