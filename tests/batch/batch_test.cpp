// The batch against the stand-in site: one request per keyword, tries and
// back-off, stop, 重查未知, progress, and what a row keeps beside its columns.
#include "tests/support/handler_fixture.h"

#include <algorithm>
#include <thread>

#include "batch/batch_run.h"
#include "batch/engine.h"
#include "batch/progress_text.h"
#include "batch/statuses.h"
#include "pace/pace.h"
#include "pace/pace_time.h"
#include "tests/support/raw_listener.h"

using namespace coretest;
using namespace std::chrono_literals;
using search_site::FaultKind;

namespace {

class Batch : public HandlerTest {
  protected:
    void start(const char* speed, stdcheck::BatchOptions options) {
        stdcheck::MemoryEditBox box(speed);
        stdcheck::start_batch_check(runtime_, box, list_, options);
    }
    void run(const char* speed, stdcheck::BatchOptions options) {
        start(speed, options);
        wait_for_tasks();
    }
    // The pace's second is 20 ms here: its waits pass quickly, while a
    // request that fails at once (a reset, a refused connection) stays far
    // below the silence that gives up on a site (ten of these seconds) even
    // on a loaded machine.
    static stdcheck::BatchOptions fast_back_off(int retries) {
        stdcheck::BatchOptions o;
        o.retries = retries;
        o.back_off_second = 20ms;
        return o;
    }
    stdcheck::Row row(int r) { return list_->snapshot().at(static_cast<std::size_t>(r)); }
    std::size_t requests() const { return site_.requests().size(); }
};

struct SharingCase {
    const char* name;
    int retries;
    std::size_t requests;  // for six rows over two keywords
    friend void PrintTo(const SharingCase& c, std::ostream* os) { *os << c.name; }
};

class PagesShared : public Batch, public ::testing::WithParamInterface<SharingCase> {};

TEST_P(PagesShared, EachRowClassifiedAgainstItsOwnNumber) {
    import_bytes(
        "GB/T50001-2010\r\nGB/T50001-2017\r\nGB 50016-2014\r\nGB/T 50001-2001\r\nGB50016-2006\r\n"
        "GB/T50001-2010\r\n");
    stdcheck::BatchOptions options;
    options.retries = GetParam().retries;
    run("3", options);
    EXPECT_EQ(requests(), GetParam().requests);
    EXPECT_EQ(column(stdcheck::kColumnStatus),
              (std::vector<Text>{gbk("有新标准"), gbk("现行"), gbk("现行"), gbk("有新标准"),
                                 gbk("有新标准"), gbk("有新标准")}));
    std::size_t requested_rows = 0;
    for (const stdcheck::Row& r : list_->snapshot())
        requested_rows += static_cast<std::size_t>(r.details.requests);
    EXPECT_EQ(requested_rows, GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(Cases, PagesShared,
                         // With tries, the rows of a keyword take the page it already has; without,
                         // every row asks once.
                         ::testing::Values(SharingCase{"one_request_per_keyword",
                                                       stdcheck::kDefaultRetries, 2},
                                           SharingCase{"no_retries_one_request_per_row", 0, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Batch, RowKeepsItsDetailsAndWhyItIsUnknown) {
    import_bytes("GB/T50001-2010\r\nGB50045-1995\r\nGB/T50001-2020\r\nGB/T99999-2020\r\n");
    run("1", {});
    const stdcheck::Row replaced = row(0);
    EXPECT_EQ(replaced.details.http_status, 200);
    EXPECT_EQ(replaced.details.publish_date, "2017-09-27");
    EXPECT_EQ(replaced.details.publisher, gbk("中华人民共和国住房和城乡建设部"));
    EXPECT_EQ(replaced.details.url, url("GBT50001"));
    EXPECT_EQ(replaced.details.requests, 1);
    EXPECT_EQ(replaced.details.edition_status, gbk("被代替"));
    EXPECT_EQ(replaced.details.reason, "");
    // Abolished on its own page, replaced under another number: its detail
    // pages tell which edition is in force.
    EXPECT_EQ(row(1).details.reason, "");
    EXPECT_EQ(row(1).details.replaced_by,
              (std::vector<Text>{"GB 50045-95(2005" + gbk("年版") + ")", "GB 50016-2014"}));
    EXPECT_EQ(row(2).details.reason, gbk("所查版本晚于现行版本 GB/T 50001-2017"));
    EXPECT_EQ(row(2).details.edition_status, "");
    EXPECT_EQ(row(3).details.reason, gbk("网站未列出现行版本"));
    // The details never touch the five columns.
    EXPECT_EQ(row(1).cell(stdcheck::kColumnLatestNumber), "GB 50016-2014");
    EXPECT_EQ(row(2).cell(stdcheck::kColumnLatestNumber), "GB/T 50001-2017");
}

// What one row of a batch got: its requests and why it reads 未知.
using RowOutcome = std::pair<int, Text>;

struct RetryCase {
    const char* name;
    int retries;
    // For the two rows of one keyword, fewer requests first: the rows take
    // their turns in either order.
    std::vector<std::pair<int, const char*>> rows;
    friend void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }
};

class Retries : public Batch, public ::testing::WithParamInterface<RetryCase> {
  protected:
    std::vector<RowOutcome> outcomes() {
        std::vector<RowOutcome> got;
        for (const stdcheck::Row& r : list_->snapshot())
            got.emplace_back(r.details.requests, r.details.reason);
        std::sort(got.begin(), got.end());
        return got;
    }
};

// A keyword the site never replies to, while nothing else is asked: its own
// failure, tried again at its own back-off, the batch's pace untouched.
TEST_P(Retries, ALookupWithoutAnAnswerIsTriedAgainThenReadsUnknown) {
    import_bytes("GB/T50001-2010\r\nGB/T50001-2017\r\n");
    site_.set_fault_for_all({FaultKind::kReset, 0});
    run("2", fast_back_off(GetParam().retries));
    std::vector<RowOutcome> expected;
    std::size_t total = 0;
    for (const auto& [requests, reason] : GetParam().rows) {
        expected.emplace_back(requests, gbk(reason));
        total += static_cast<std::size_t>(requests);
    }
    // A failed keyword is not remembered: each row asks on its own.
    EXPECT_EQ(requests(), total);
    EXPECT_EQ(column(stdcheck::kColumnStatus), (std::vector<Text>{gbk("未知"), gbk("未知")}));
    EXPECT_EQ(outcomes(), expected);
    EXPECT_EQ(row(0).details.http_status, 0);
    EXPECT_EQ(row(1).details.http_status, 0);
}

constexpr const char* kNoReply = "网站无应答";

INSTANTIATE_TEST_SUITE_P(Cases, Retries,
                         ::testing::Values(
                             // The plain mode: one request a row, no pace.
                             RetryCase{"none", 0, {{1, kNoReply}, {1, kNoReply}}},
                             // Each row: its first request and its 2 tries.
                             RetryCase{"default", 2, {{3, kNoReply}, {3, kNoReply}}},
                             RetryCase{"five", 5, {{6, kNoReply}, {6, kNoReply}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// How each way a search can fail is told, one keyword failing while the
// others are answered at once: a failure stays with its keyword.
struct FailureCase {
    const char* name;
    search_site::Fault fault;
    const char* reason;
    int requests;  // the failing row's: its first and its one more try, or one
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FailureReasons : public Batch, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureReasons, EachSaysWhatHappenedAndTheOtherRowsAreAnsweredAtOnce) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\n");
    site_.set_fault("GB50016", GetParam().fault);
    stdcheck::BatchOptions options = fast_back_off(1);
    // Long enough that the answered searches never reach it on a loaded
    // machine: two keywords silent at once would be the site's silence.
    options.search_timeout_seconds = 2;
    run("2", options);
    EXPECT_EQ(column(stdcheck::kColumnStatus),
              (std::vector<Text>{gbk("有新标准"), gbk("未知"), gbk("现行"), gbk("有新标准")}));
    EXPECT_EQ(row(1).details.reason, gbk(GetParam().reason));
    // A reply that never comes is judged by the clock: on a loaded machine
    // another keyword's search may pass the bound too, and a silence of two
    // keywords is the site's, which costs the row no try.
    const bool by_the_clock = std::string(GetParam().reason) == "网站无应答";
    EXPECT_GE(row(1).details.requests, GetParam().requests);
    EXPECT_LE(row(1).details.requests, GetParam().requests + (by_the_clock ? 1 : 0));
    for (const int r : {0, 2, 3})
        EXPECT_EQ(row(r).details.requests, 1) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailureReasons,
    ::testing::Values(
        FailureCase{"server_error", {FaultKind::kStatus, 0, 500}, "查询失败：HTTP 500", 2},
        FailureCase{"not_found", {FaultKind::kStatus, 0, 404}, "查询失败：HTTP 404", 2},
        FailureCase{"bad_gateway", {FaultKind::kStatus, 0, 502}, "查询失败：HTTP 502", 2},
        FailureCase{"stall", {FaultKind::kStall, 0}, "网站无应答", 2},
        FailureCase{"reset", {FaultKind::kReset, 0}, "网站无应答", 2},
        FailureCase{"trickle", {FaultKind::kTrickleChunked, 100}, "网站无应答", 2},
        FailureCase{"truncated", {FaultKind::kTruncated, 0}, "网站应答不完整", 2},
        // Asking again would bring the same: asked once.
        FailureCase{"huge", {FaultKind::kHuge, 0}, "页面过大", 1},
        FailureCase{"redirect_loop", {FaultKind::kRedirectLoop, 0}, "重定向过多", 1},
        FailureCase{"redirect_to_ftp", {FaultKind::kRedirectFtp, 0}, "跳转到其他网站", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A page that is not the site's result page says nothing about the standard,
// whatever it lists: never taken for "no current edition". Written once: the
// same page comes back when asked again soon.
struct UnreadableCase {
    const char* name;
    FaultKind fault;
    friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class UnreadablePages : public Batch, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadablePages, AreNoAnswer) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\n");
    site_.set_fault("GB50016", {GetParam().fault, 0});
    run("2", fast_back_off(2));
    EXPECT_EQ(column(stdcheck::kColumnStatus),
              (std::vector<Text>{gbk("有新标准"), gbk("未知"), gbk("现行")}));
    EXPECT_EQ(row(1).details.reason, gbk("网站返回的页面无法识别"));
    EXPECT_EQ(row(1).details.failure.kind, stdcheck::FailureKind::kUnreadablePage);
    EXPECT_EQ(row(1).details.requests, 1);
}

TEST_P(UnreadablePages, AreReadAsWrittenInThePlainMode) {
    import_bytes("GB50016-2014\r\n");
    site_.set_fault("GB50016", {GetParam().fault, 0});
    run("1", fast_back_off(0));
    EXPECT_EQ(cell(0, stdcheck::kColumnStatus), gbk("未知"));
    EXPECT_FALSE(row(0).details.failure.failed());
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreadablePages,
                         ::testing::Values(UnreadableCase{"empty", FaultKind::kEmpty},
                                           UnreadableCase{"utf8", FaultKind::kNotGbk},
                                           UnreadableCase{"utf16", FaultKind::kUtf16},
                                           UnreadableCase{"big5", FaultKind::kBig5},
                                           UnreadableCase{"nul", FaultKind::kNulByte},
                                           UnreadableCase{"other_layout", FaultKind::kOtherLayout}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stopped site is told as such within a few tries, and every row left says so.
TEST_F(Batch, ASiteThatCannotBeReachedIsToldAsSuch) {
    const std::string host = "127.0.0.1:" + std::to_string(testsupport::closed_port());
    runtime_.site().set_host(host);
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\n");
    run("2", fast_back_off(2));
    int asked = 0;
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(cell(r, stdcheck::kColumnStatus), gbk("未知"));
        EXPECT_EQ(row(r).details.reason, gbk("无法连接网站 ") + host) << "row " << r;
        EXPECT_EQ(row(r).details.failure.kind, stdcheck::FailureKind::kCannotConnect);
        asked += row(r).details.requests;
    }
    // A few tries of the site confirm it, whatever the rows' tries: each
    // try is the searches under way at once, at most the speed.
    EXPECT_GE(asked, pace::kUnreachableTries);
    EXPECT_LE(asked, pace::kUnreachableTries * 2);
    const std::string line =
        text::gbk_to_utf8(stdcheck::progress_line(stdcheck::list_progress(list_->snapshot())));
    EXPECT_TRUE(line.ends_with("　无法连接网站 " + host)) << line;
}

// Searches that go without a reply across keywords are the site's silence:
// the batch slows, then stops asking, and says why.
TEST_F(Batch, ASiteThatRepliesToNothingIsToldAsSuch) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\n");
    site_.set_fault_for_all({FaultKind::kStall, 0});
    stdcheck::BatchOptions options;
    options.back_off_second = 100ms;  // longer than a search that times out in a second takes
    options.search_timeout_seconds = 1;
    run("2", options);
    EXPECT_EQ(column(stdcheck::kColumnStatus), std::vector<Text>(4, gbk("未知")));
    EXPECT_EQ(row(3).details.reason, gbk("网站无应答，已停止询问"));
    // Told by the searches in flight when the first time-out came: one try.
    EXPECT_LE(requests(), 2u);
}

// Detail pages that never answer are given up alone, after one time-out:
// the rows that need none are answered, those that do read 未知 unanswered,
// and a detail page is not asked again for the next row that needs one.
TEST_F(Batch, DetailPagesThatNeverAnswerAreGivenUpAlone) {
    literal_ = false;
    import_bytes("GBJ 16-87\r\nGB/T50001-2010\r\nGB50045-95\r\n");
    site_.set_detail_fault({FaultKind::kStall, 0});
    stdcheck::BatchOptions options;
    options.back_off_second = 100ms;
    options.search_timeout_seconds = 1;
    run("1", options);
    EXPECT_EQ(column(stdcheck::kColumnStatus),
              (std::vector<Text>{gbk("未知"), gbk("有新标准"), gbk("未知")}));
    EXPECT_EQ(row(0).details.reason,
              gbk("无法打开 GBJ 16-87 的详细页：网站的详细页无应答，已停止询问"));
    EXPECT_EQ(row(2).details.failure.kind, stdcheck::FailureKind::kDetailsSilent);
    int details = 0;
    for (const auto& request : site_.requests())
        if (request.target.rfind("/detail/", 0) == 0) ++details;
    EXPECT_EQ(details, 1);
}

// The speed is how many lookups wait for the site at once, and never more.
TEST_F(Batch, TheSpeedIsLookupsInFlightAtOnce) {
    std::string list;
    for (int i = 1; i <= 12; ++i)
        list += "GB/T " + std::to_string(90000 + i) + "-2020\r\n";
    import_bytes(list);
    site_.set_latency(60);
    run("4", fast_back_off(2));
    EXPECT_EQ(site_.most_searches_at_once(), 4);
    EXPECT_EQ(requests(), 12u);
}

TEST_F(Batch, ARowSharingAKeywordInFlightWaitsForItsAnswer) {
    import_bytes("GB/T50001-2010\r\nGB/T50001-2017\r\nGB/T 50001-2001\r\nGB50016-2014\r\n");
    site_.set_latency(40);
    run("4", fast_back_off(2));
    EXPECT_EQ(requests(), 2u);  // one per keyword, though three rows asked at once
    EXPECT_EQ(column(stdcheck::kColumnStatus),
              (std::vector<Text>{gbk("有新标准"), gbk("现行"), gbk("有新标准"), gbk("现行")}));
}

// A refusal that names its wait: the batch waits that long, then goes on.
TEST_F(Batch, AWaitTheSiteNamesIsWaited) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\n");
    site_.set_throttle({1000, 1, 429, 1});
    stdcheck::BatchOptions options;
    options.back_off_second = 200ms;
    run("1", options);
    const std::vector<search_site::RecordedRequest> asked = site_.requests();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_GE(asked[1].arrived - asked[0].arrived, 190ms);
    EXPECT_EQ(column(stdcheck::kColumnStatus),
              (std::vector<Text>{gbk("有新标准"), gbk("现行"), gbk("现行")}));
}

TEST_F(Batch, AnErrorStatusWhosePageHasACurrentRowIsAnAnswer) {
    import_bytes("GB50016-2014\r\n");
    site_.set_fault("GB50016", {FaultKind::kStatus500, 0});
    run("1", fast_back_off(2));
    EXPECT_EQ(requests(), 1u);
    EXPECT_EQ(column(stdcheck::kColumnStatus), std::vector<Text>{gbk("现行")});
    EXPECT_EQ(row(0).details.http_status, 500);
}

TEST_F(Batch, AUrlTheRequestCannotSendIsNotTriedAgain) {
    // Looked up as written, a tab stays in the keyword; no URL holds one.
    import_bytes("GB\t1-2020\r\n");
    stdcheck::BatchOptions options = fast_back_off(3);
    options.literal = true;
    run("1", options);
    EXPECT_EQ(requests(), 0u);
    EXPECT_EQ(row(0).details.requests, 1);
    EXPECT_EQ(row(0).details.reason, gbk("查询失败：无法发送该查询"));
}

TEST_F(Batch, StopDuringABackOffEndsItAtOnce) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\n");
    site_.set_fault_for_all({FaultKind::kReset, 0});
    stdcheck::BatchOptions options;
    options.retries = 5;
    options.back_off_second = 20s;  // the first wait alone would outlast the bound below
    const auto started = std::chrono::steady_clock::now();
    pump_.post([this] { return requests() >= 1; }, [this] { stdcheck::stop_batches(runtime_); });
    run("1", options);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "the stop did not end the wait";
    EXPECT_EQ(requests(), 1u);  // no try after the stop
    // The row that was waiting keeps what it got; the rows not reached stay empty.
    EXPECT_EQ(column(stdcheck::kColumnStatus), (std::vector<Text>{gbk("未知"), "", ""}));
    EXPECT_EQ(row(0).details.reason, gbk("网站无应答"));
}

TEST_F(Batch, RowsNotReachedAfterAStopKeepWhatTheyHad) {
    import_bytes(
        "GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\nGB50045-1995\r\n"
        "GB/T50104-2010\r\n");
    stdcheck::list_set_cell(*list_, 5, stdcheck::kColumnStatus, "earlier");
    site_.set_latency(20);
    pump_.post([this] { return requests() >= 2; }, [this] { stdcheck::stop_batches(runtime_); });
    run("1", {});
    const std::vector<Text> statuses = column(stdcheck::kColumnStatus);
    EXPECT_LE(requests(), 3u);  // the lookup under way when the stop came ends as it does
    EXPECT_EQ(statuses[4], "");
    EXPECT_EQ(statuses[5], "earlier");
    expect_results_match_their_rows(*list_);
}

TEST_F(Batch, RecheckTouchesOnlyTheUnknownRows) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\n");
    for (int r : {0, 2}) {
        stdcheck::list_set_cell(*list_, r, stdcheck::kColumnStatus, gbk("未知"));
    }
    stdcheck::list_set_cell(*list_, 1, stdcheck::kColumnStatus, gbk("现行"));
    stdcheck::list_set_cell(*list_, 1, stdcheck::kColumnLatestNumber, "left alone");
    stdcheck::MemoryEditBox speed("2");
    stdcheck::recheck_unknown_rows(runtime_, speed, list_);
    wait_for_tasks();
    EXPECT_EQ(column(stdcheck::kColumnStatus),
              (std::vector<Text>{gbk("有新标准"), gbk("现行"), gbk("现行")}));
    EXPECT_EQ(cell(1, stdcheck::kColumnLatestNumber), "left alone");
    ASSERT_EQ(requests(), 2u);
    EXPECT_EQ(site_.requests()[0].target.find("GB50016"), std::string::npos);
    EXPECT_EQ(site_.requests()[1].target.find("GB50016"), std::string::npos);
}

TEST_F(Batch, RecheckFollowsRowsThatMovedAndSkipsRowsThatWent) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\n");
    for (int r = 0; r < 3; ++r)
        stdcheck::list_set_cell(*list_, r, stdcheck::kColumnStatus, gbk("未知"));
    site_.set_latency(20);
    // The first row goes while the recheck runs; the others move up under it.
    pump_.post([this] { return requests() >= 1; },
               [this] { stdcheck::list_delete_row(*list_, 0); });
    stdcheck::MemoryEditBox speed("1");
    stdcheck::recheck_unknown_rows(runtime_, speed, list_);
    wait_for_tasks();
    EXPECT_EQ(column(stdcheck::kColumnNumber), (std::vector<Text>{"GB50016-2014", "JGJ/T98-2010"}));
    EXPECT_EQ(column(stdcheck::kColumnStatus), (std::vector<Text>{gbk("现行"), gbk("现行")}));
    expect_results_match_their_rows(*list_);
}

TEST_F(Batch, ProgressCountsTheRunWhileItGoes) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\nGB50045-1995\r\nJGJ/T98-2010\r\n");
    site_.set_latency(10);
    stdcheck::BatchProgress during;
    pump_.post([this] { return requests() >= 2; }, [&] { during = runtime_.runs().progress(); });
    run("1", {});
    EXPECT_TRUE(during.running);
    EXPECT_EQ(during.total, 4);
    EXPECT_GE(during.done, 1);
    EXPECT_LT(during.done, 4);
    EXPECT_EQ(during.done, during.tally.checked());
    EXPECT_FALSE(runtime_.runs().progress().running);  // nothing runs once every task has ended
}

// A site that throttles: of every 6 searches the first 2 are refused with a
// status and Retry-After. The tries outlast it, so every row comes back right.
struct ThrottleCase {
    const char* name;
    int status;
    friend void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << c.name; }
};

class Throttled : public Batch, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(Throttled, EveryRowComesBackRight) {
    import_bytes(
        "GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\nGB50045-1995\r\n"
        "GB/T50104-2010\r\nGB/T50001-2017\r\nGB50016-2006\r\n");
    site_.set_throttle({6, 2, GetParam().status, 1});
    run("2", fast_back_off(2));
    EXPECT_EQ(column(stdcheck::kColumnStatus),
              (std::vector<Text>{gbk("有新标准"), gbk("现行"), gbk("现行"), gbk("有新标准"),
                                 gbk("有新标准"), gbk("现行"), gbk("现行"), gbk("有新标准")}));
    EXPECT_EQ(row(4).cell(stdcheck::kColumnLatestNumber), "GB 50016-2014");
    expect_results_match_their_rows(*list_);
}

INSTANTIATE_TEST_SUITE_P(Statuses, Throttled,
                         ::testing::Values(ThrottleCase{"unavailable", 503},
                                           ThrottleCase{"too_many_requests", 429},
                                           ThrottleCase{"forbidden", 403}),
                         [](const auto& info) { return std::string(info.param.name); });

// Four refusals in a row, more than a row has tries: they slow the batch
// down, and cost no row a try.
TEST_F(Batch, ARunOfRefusalsLongerThanARowsTriesCostsNoRow) {
    import_bytes(
        "GB/T50001-2010\r\nGB50016-2014\r\nJGJ/T98-2010\r\nGB/T1.1-2009\r\nGB50045-1995\r\n"
        "GB/T50104-2010\r\nGB/T50001-2017\r\nGB50016-2006\r\n");
    site_.set_throttle({8, 4, 429, 1});
    run("2", fast_back_off(1));
    EXPECT_EQ(column(stdcheck::kColumnStatus),
              (std::vector<Text>{gbk("有新标准"), gbk("现行"), gbk("现行"), gbk("有新标准"),
                                 gbk("有新标准"), gbk("现行"), gbk("现行"), gbk("有新标准")}));
    EXPECT_EQ(row(4).cell(stdcheck::kColumnLatestNumber), "GB 50016-2014");
}

TEST_F(Batch, ASiteThatRefusesEveryRequestLeavesEveryRowUnknownWithItsReason) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\n");
    site_.set_throttle({1, 1, 503, -1});
    run("2", fast_back_off(1));
    // 7 refusals slow the batch to its slowest pace at no cost to the rows
    // (a refusal of a search sent beside another costs nothing either);
    // there each row spends its 2 tries, short of the 5 that give up.
    EXPECT_GE(requests(), 11u);
    EXPECT_LE(requests(), 14u);
    EXPECT_EQ(column(stdcheck::kColumnStatus), (std::vector<Text>{gbk("未知"), gbk("未知")}));
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(row(r).details.reason, gbk("网站限流（HTTP 503）"));
        EXPECT_EQ(row(r).details.http_status, 503);
    }
}

// A site that limits its rate, on a clock that runs as fast as the batch's
// shortened seconds: the site and the batch's pace agree on what a second is.
class RateLimited : public Batch {
  protected:
    // Long enough that a search, even under a sanitizer, takes well under the
    // site's half second between searches: the batch must outrun the site.
    static constexpr auto kSecond = 100ms;
    static constexpr int kRows = 12;

    static search_site::SearchSite::Options limited_site() {
        search_site::SearchSite::Options o;
        o.rate_limit = {2, 3, 5, 429};  // 2 searches a second, 3 at once, then 5 s refused
        o.now = stdcheck::scaled_clock(kSecond);
        o.fixtures.clear();
        for (int i = 1; i <= kRows; ++i) {
            const std::string code = std::to_string(90000 + i);
            o.fixtures.push_back(
                {"GBT" + code, "GB/T " + code + "-2020", "标准", "2020-01-01", "部门", "现行"});
        }
        return o;
    }
    void SetUp() override {
        Batch::SetUp();
        runtime_.site().set_host(limited_.host());
    }

    search_site::SearchSite limited_{limited_site()};
};

TEST_F(RateLimited, ABatchFasterThanTheSiteAllowsLosesNoRow) {
    std::string list;
    for (int i = 1; i <= kRows; ++i)
        list += "GB/T" + std::to_string(90000 + i) + "-2020\r\n";
    import_bytes(list);
    stdcheck::BatchOptions options;
    options.back_off_second = kSecond;
    run("2", options);
    EXPECT_GT(limited_.search_counts().refused, 0) << "the site never refused: nothing was tested";
    EXPECT_EQ(column(stdcheck::kColumnStatus), std::vector<Text>(kRows, gbk("现行")));
}

// Retry-After: 30 on the first search holds the whole batch back 30 s.
TEST_F(Batch, APauseTheSiteAsksForShowsInTheProgressAndAStopEndsIt) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\n");
    site_.set_throttle({1000, 1, 429, 30});
    // The refusal comes late enough that the second row's lookup is out too.
    site_.set_latency(200);
    stdcheck::BatchProgress during;
    std::string line;
    std::chrono::steady_clock::time_point stopped_at;
    pump_.post([this] { return runtime_.runs().progress().site_wait_seconds > 0; },
               [&] {
                   during = runtime_.runs().progress();
                   line = text::gbk_to_utf8(stdcheck::progress_line(during));
                   stopped_at = std::chrono::steady_clock::now();
                   stdcheck::stop_batches(runtime_);
               });
    run("2", {});
    const auto stopping = std::chrono::steady_clock::now() - stopped_at;
    // Far below the 30 s pause: the stop ended the wait, not its end.
    EXPECT_LT(stopping, 5s) << "the stop did not end the pause";
    EXPECT_EQ(requests(), 2u);  // both rows' lookups were under way when the refusal came
    const std::string waiting = "　网站限流，等待 ";
    const auto at = line.find(waiting);
    ASSERT_NE(at, std::string::npos) << line;
    const int seconds = std::atoi(line.c_str() + at + waiting.size());
    EXPECT_GE(seconds, 25) << line;
    EXPECT_LE(seconds, 30) << line;
    EXPECT_TRUE(line.ends_with(" 秒")) << line;
    // No row is written yet, so only the pace can tell the time left.
    EXPECT_GE(during.seconds_left, 25) << line;
}

struct ProgressLineCase {
    const char* name;
    bool running;
    double seconds_left;
    int site_wait_seconds;
    bool site_unreachable;
    stdcheck::FailureKind given_up;
    const char* tail;  // what follows the counts
    friend void PrintTo(const ProgressLineCase& c, std::ostream* os) { *os << c.name; }
};

constexpr stdcheck::FailureKind kNoFailure = stdcheck::FailureKind::kNone;

class ProgressLine : public ::testing::TestWithParam<ProgressLineCase> {};

TEST_P(ProgressLine, AddsTheTimeLeftAndTheSitesWaitWhileRunning) {
    stdcheck::BatchProgress p;
    p.running = GetParam().running;
    p.total = 4;
    p.done = 1;
    p.tally.current = 1;
    p.seconds_left = GetParam().seconds_left;
    p.site_wait_seconds = GetParam().site_wait_seconds;
    p.site_unreachable = GetParam().site_unreachable;
    p.site_given_up.kind = GetParam().given_up;
    p.site_given_up.host = "std.example";
    EXPECT_EQ(text::gbk_to_utf8(stdcheck::progress_line(p)),
              std::string("已查 1/4　现行 1　有新标准 0　未知 0") + GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLine,
    ::testing::Values(
        ProgressLineCase{"idle", false, 12, 12, false, kNoFailure, ""},
        ProgressLineCase{"no_wait", true, 75, -1, false, kNoFailure, "　剩余约 1 分 15 秒"},
        ProgressLineCase{"site_wait", true, 75, 12, false, kNoFailure,
                         "　剩余约 1 分 15 秒　网站限流，等待 12 秒"},
        ProgressLineCase{"site_wait_time_left_unknown", true, -1, 3, false, kNoFailure,
                         "　网站限流，等待 3 秒"},
        // A site that cannot be reached is not called busy.
        ProgressLineCase{"unreachable", true, -1, 2, true, kNoFailure,
                         "　无法连接网站，2 秒后再试"},
        // The reason the batch stopped asking stays after it ends.
        ProgressLineCase{"given_up_unreachable", false, -1, -1, false,
                         stdcheck::FailureKind::kCannotConnect, "　无法连接网站 std.example"},
        ProgressLineCase{"given_up_silent", false, -1, -1, false, stdcheck::FailureKind::kSilent,
                         "　网站无应答，已停止询问"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two statuses most lists never meet show only when rows have them, so
// the line of a list without them stays as it always was.
TEST(ProgressLineCounts, ShowUpcomingAndAbolishedOnlyWhenCounted) {
    struct Case {
        int upcoming;
        int abolished;
        const char* line;
    };
    for (const Case& c : {
             Case{0, 0, "已查 3/5　现行 1　有新标准 1　未知 1"},
             Case{2, 0, "已查 5/5　现行 1　有新标准 1　未知 1　即将实施 2"},
             Case{0, 1, "已查 4/5　现行 1　有新标准 1　未知 1　已废止 1"},
             Case{1, 1, "已查 5/5　现行 1　有新标准 1　未知 1　即将实施 1　已废止 1"},
         }) {
        stdcheck::BatchProgress p;
        p.total = 5;
        for (const stdcheck::Status s :
             {stdcheck::Status::kCurrent, stdcheck::Status::kNewer, stdcheck::Status::kUnknown})
            p.tally.add(s);
        for (int i = 0; i < c.upcoming; ++i)
            p.tally.add(stdcheck::Status::kUpcoming);
        for (int i = 0; i < c.abolished; ++i)
            p.tally.add(stdcheck::Status::kAbolished);
        p.done = p.tally.checked();
        EXPECT_EQ(text::gbk_to_utf8(stdcheck::progress_line(p)), c.line);
    }
}

// A pause longer than the batch waits for an answer ends the batch at once:
// no row waits an hour, and each says why it reads 未知.
TEST_F(Batch, ARetryAfterPastTheGiveUpBoundEndsTheBatch) {
    import_bytes("GB/T50001-2010\r\nGB50016-2014\r\n");
    site_.set_throttle({1000, 1, 429, 99999999});
    run("1", {});
    EXPECT_EQ(requests(), 1u);
    EXPECT_EQ(column(stdcheck::kColumnStatus), (std::vector<Text>{gbk("未知"), gbk("未知")}));
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(row(r).details.reason, gbk("网站要求等待 99999999 秒（超过上限）"));
    EXPECT_EQ(row(0).details.http_status, 429);
    EXPECT_EQ(row(1).details.requests, 0);
}

struct SpeedCase {
    const char* typed;
    int speed;
};

TEST(BatchSpeed, FromOneToTheCap) {
    for (const SpeedCase c :
         {SpeedCase{"2", 2}, SpeedCase{"64", 64}, SpeedCase{"1000", 64}, SpeedCase{"0", 1},
          SpeedCase{"-5", 1}, SpeedCase{"abc", 1}, SpeedCase{"4294967295", 1} /* wraps to -1 */}) {
        EXPECT_EQ(stdcheck::batch_speed(c.typed), c.speed) << c.typed;
    }
}

// The one rule for a refusal of the whole site, pinned on both sides of each
// status it names: only these slow the batch down.
TEST(RefusedBySite, ForbiddenTooManyAndUnavailableOnly) {
    const struct {
        int status;
        bool refused;
    } cases[] = {{0, false},  {200, false}, {402, false}, {403, true},  {404, false}, {428, false},
                 {429, true}, {430, false}, {500, false}, {502, false}, {503, true},  {504, false}};
    for (const auto& c : cases)
        EXPECT_EQ(lookup::refused_by_site(c.status), c.refused) << c.status;
}

TEST(UnknownReason, SaysWhyAndAddsTheEditionsOwnStatus) {
    lookup::LookupResult none;
    none.status = lookup::status_not_found();
    lookup::LookupResult older;
    older.status = lookup::status_current();
    older.number = "GB/T 50001-2017";
    EXPECT_EQ(stdcheck::unknown_reason(503, none, "GBT500012020", ""), gbk("查询失败：HTTP 503"));
    EXPECT_EQ(stdcheck::unknown_reason(0, none, "GBT500012020", ""), gbk("查询失败：无应答"));
    EXPECT_EQ(stdcheck::unknown_reason(200, older, "GBT500012020", gbk("作废")),
              gbk("所查版本晚于现行版本 GB/T 50001-2017，本版状态：作废"));
    EXPECT_EQ(stdcheck::unknown_reason(200, older, "GBT50001ABCD", ""),
              gbk("所查版本无法与现行版本比较 GB/T 50001-2017"));
}

}  // namespace

namespace {

// The window can go while a row's lookup is under way: the run holds the
// pool and the site it uses, so the task ends on live objects (ASan reports a
// use after free otherwise) and then lets them go.
TEST(RuntimeLifetime, ARowsLookupOutlivesTheRuntime) {
    search_site::SearchSite site;
    site.set_fault_for_all({FaultKind::kDelay, 300});
    auto list = std::make_shared<stdcheck::MemoryList>();
    stdcheck::fill_list(*list, {"GB/T50001-2010"});
    std::weak_ptr<pool::WorkerPool> pool;
    std::weak_ptr<lookup::Site> lookup_site;
    {
        stdcheck::Runtime runtime({nullptr, site.host(), true});
        pool = runtime.shared_pool();
        lookup_site = runtime.shared_site();
        // Speed 2: launching ends with the one row still in progress.
        stdcheck::check_all_rows(runtime, list, 2);
        const auto asked_by = std::chrono::steady_clock::now() + 10s;
        while (site.requests().empty()) {
            ASSERT_LT(std::chrono::steady_clock::now(), asked_by) << "the row never asked";
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_FALSE(pool.expired()) << "the row's task let its pool go before it ended";
    const auto ended_by = std::chrono::steady_clock::now() + 10s;
    while (!pool.expired() || !lookup_site.expired()) {
        ASSERT_LT(std::chrono::steady_clock::now(), ended_by) << "the task never ended";
        std::this_thread::sleep_for(1ms);
    }
}

}  // namespace
