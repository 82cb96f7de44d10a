// The stand-in search site's own contract: fixture files, rendering, faults.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <unistd.h>

#include "http/request.h"
#include "lookup/detail_page.h"
#include "lookup/extract.h"
#include "lookup/search_page.h"
#include "numbers/standard_number.h"
#include "tests/support/raw_client.h"
#include "text/gbk.h"
#include "tools/search_site/search_site.h"

using namespace search_site;

namespace {

std::string write(const std::string& bytes) {
    const std::string path =
        ::testing::TempDir() + "fixtures_" + std::to_string(::getpid()) + ".tsv";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The fixture text has a "#" header line, a blank line and one data row ending in CR LF; only the
// data row becomes an Edition, and its status compares equal with no trailing "\r".
TEST(Fixtures, LoadsTabSeparatedLinesAndSkipsComments) {
    std::vector<Edition> editions;
    std::string error;
    ASSERT_TRUE(
        load_fixtures(write("# keyword\tnumber\n\nK1\tGB 1-2020\t标题\t2020-01-01\t部门\t现行\r\n"),
                      editions, error));
    ASSERT_EQ(editions.size(), 1u);
    EXPECT_EQ(editions[0].number, "GB 1-2020");
    EXPECT_EQ(editions[0].status, "现行");
}

TEST(Fixtures, RejectsAShortLineAndAMissingFile) {
    std::vector<Edition> editions;
    std::string error;
    EXPECT_FALSE(load_fixtures(write("K1\tGB 1-2020\n"), editions, error));
    EXPECT_NE(error.find(":1:"), std::string::npos);
    // A path that cannot be opened also fails; the error text is not checked here.
    EXPECT_FALSE(load_fixtures("/nonexistent/fixtures.tsv", editions, error));
}

// Columns seven to nine are optional: implementation date, replacement text, and "dead" to mark
// the detail link. An empty seventh column or a missing eighth leaves the field empty.
TEST(Fixtures, TakeAnImplementationDateAReplacementAndADeadLink) {
    std::vector<Edition> editions;
    std::string error;
    ASSERT_TRUE(load_fixtures(write("K1\tGB 1-2020\tt\td\tp\t现行\t2021-01-01\n"
                                    "K1\tGB 1-2010\tt\td\tp\t作废\t\t被GB 1-2020代替\tdead\n"),
                              editions, error))
        << error;
    ASSERT_EQ(editions.size(), 2u);
    EXPECT_EQ(editions[0].implement_date, "2021-01-01");
    EXPECT_EQ(editions[0].replacement, "");
    EXPECT_FALSE(editions[0].dead_link);
    EXPECT_EQ(editions[1].implement_date, "");
    EXPECT_EQ(editions[1].replacement, "被GB 1-2020代替");
    EXPECT_TRUE(editions[1].dead_link);
    for (const char* bad :
         {"K\tN\tt\td\tp\ts\ti\tr\talive\n", "K\tN\tt\td\tp\ts\ti\tr\tdead\tx\n"}) {
        EXPECT_FALSE(load_fixtures(write(bad), editions, error)) << bad;
        EXPECT_NE(error.find(":1:"), std::string::npos);
    }
}

// Every number the demo list shows is listed when its own keyword (the
// code and serial) is searched for, and its detail page says what its row's
// fixture says; a dead link answers 404.
TEST(DefaultFixtures, EachNumberIsListedUnderItsKeywordWithItsDetailPage) {
    // The test takes row i of default_fixtures() to be /detail/(i+1).html on this site, so the
    // site and this vector must list editions in the same order.
    SearchSite site;
    const std::vector<Edition> fixtures = default_fixtures();
    int dead = 0;
    std::set<std::string> elsewhere, titled;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const Edition& e = fixtures[i];
        SCOPED_TRACE(e.number);
        // parse_site_number reads the number in GBK, the way the site sends it.
        const auto number = numbers::parse_site_number(text::utf8_to_gbk(e.number));
        ASSERT_TRUE(number.has_value());
        // The page is read less the site's trailing spaces.
        std::string shown = e.number;
        // An ideographic space is three UTF-8 bytes, so one trailing one is cut by that length;
        // the listed number is compared without it.
        if (shown.ends_with("　")) shown.resize(shown.size() - std::string("　").size());
        // Searches page 1 for `keyword` and is true when some row shows the number. When `link` is
        // non-empty, that row's detail link must match it as well; an empty link accepts any row.
        auto listed = [&](const std::string& keyword, const std::string& link) {
            const http::Bytes page = http::http_request(
                "http://" + site.host() + "/s.jsp?keyword=" + keyword + "&pageNum=1", 0);
            const lookup::SearchPage read = lookup::read_search_page(text::bytes_to_text(page));
            for (const lookup::ListedEdition& row : read.editions) {
                if (row.cells.number == text::utf8_to_gbk(shown) &&
                    (link.empty() || row.cells.detail_link == link))
                    return true;
            }
            return false;
        };
        // Detail pages are numbered from 1 by the fixture's position.
        const std::string link = "/detail/" + std::to_string(i + 1) + ".html";
        // A title's words go as a browser sends them: GBK, percent-encoded.
        std::string keyword;
        // ASCII bytes pass unchanged; each byte of 0x80 or more becomes %XX in upper-case hex. For
        // example, byte 0xB1 gives 0xB1>>4 = 11 → 'B' and 0xB1&0x0F = 1 → '1', so "%B1".
        for (const char c : text::utf8_to_gbk(e.keyword)) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            keyword += byte < 0x80 ? std::string(1, c)
                                   : std::string{'%', kHex[byte >> 4], kHex[byte & 0x0F]};
        }
        EXPECT_TRUE(listed(keyword, link));
        // For this number only the keyword search above is checked. Its own-keyword search and its
        // detail page are skipped.
        if (e.number == "JGJ 33-2012") continue;
        // A search for the number's own keyword lists it too, but for the
        // look-alike and the edition listed under its old code. Editions
        // listed for a title's words are listed under them alone.
        const bool by_title = static_cast<unsigned char>(e.keyword[0]) >= 0x80;
        if (by_title) {
            titled.insert(e.number);
        } else {
            if (numbers::search_keyword_of(*number) != e.keyword) elsewhere.insert(e.number);
            EXPECT_TRUE(listed(numbers::search_keyword_of(*number), ""));
        }
        int status = 0;
        // The eighth argument receives the HTTP status; the body is read even when the status is
        // 404.
        const http::Bytes body = http::http_request("http://" + site.host() + link, 0, {}, nullptr,
                                                    nullptr, nullptr, nullptr, &status);
        const lookup::DetailPage detail = lookup::read_detail_page(text::bytes_to_text(body));
        if (e.dead_link) {
            ++dead;
            EXPECT_EQ(status, 404);
            continue;
        }
        EXPECT_EQ(status, 200);
        // The detail page's fields are read trimmed, full-width spaces too.
        EXPECT_EQ(detail.number, text::utf8_to_gbk(shown));
        EXPECT_EQ(detail.replacement_text, text::utf8_to_gbk(e.replacement));
        EXPECT_EQ(detail.status, text::utf8_to_gbk(e.status));
    }
    // Exactly one default fixture has a dead link.
    EXPECT_EQ(dead, 1);
    EXPECT_EQ(elsewhere, (std::set<std::string>{"GB/T 50001-2017"}));
    EXPECT_EQ(titled, (std::set<std::string>{"GB 50016-2006", "GB 50016-2014(2018年版)"}));
    // A detail index beyond every fixture answers 404 too.
    int status = 0;
    http::http_request("http://" + site.host() + "/detail/999.html", 0, {}, nullptr, nullptr,
                       nullptr, nullptr, &status);
    EXPECT_EQ(status, 404);
}

TEST(RenderedPage, EachStatusWordHasItsOwnColourAndTheCurrentCellIsTheSites) {
    // Each row has a different status word, so the colours collected below must all differ.
    const std::vector<Edition> rows = {{"K", "GB 1-2020", "t", "d", "p", "现行"},
                                       {"K", "GB 1-2027", "t", "d", "p", "即将实施"},
                                       {"K", "GB 1-2010", "t", "d", "p", "作废"},
                                       {"K", "GB 1-2001", "t", "d", "p", "废止"}};
    const std::string page = render_page(rows, false);
    // The cell for the current status has this exact markup, including the space in "<td >".
    EXPECT_NE(page.find("<td ><font color=\"#000000\">现行</font></td>"), std::string::npos);
    std::set<std::string> colours;
    for (const Edition& e : rows) {
        const std::size_t word = page.find(">" + e.status + "</font></td>");
        ASSERT_NE(word, std::string::npos) << e.status;
        // The span from the nearest `color="` before the word up to the word holds the colour
        // value. Four distinct spans mean four colours.
        const std::size_t colour = page.rfind("color=\"", word);
        colours.insert(page.substr(colour, word - colour));
    }
    EXPECT_EQ(colours.size(), rows.size());
}

TEST(RenderedPage, ExtractionFindsTheFirstCurrentRow) {
    const std::vector<Edition> rows = {{"K", "GB 1-2010", "旧", "2010-01-01", "部", "废止"},
                                       {"K", "GB 1-2020", "新", "2020-01-01", "部", "现行"}};
    // The first row's status is not current, so extraction takes the second row. Its number comes
    // back as ASCII and its title as GBK.
    const lookup::LookupResult r = lookup::extract_current_row(render_page(rows));
    EXPECT_EQ(r.number, "GB 1-2020");
    EXPECT_EQ(r.title, GBK("新"));
    // With false as the second argument, extraction reports this not-found status, even though a
    // row's status in the fixture is current.
    EXPECT_EQ(lookup::extract_current_row(render_page(rows, false)).status, GBK("未找到现行"));
}

TEST(Faults, PerKeywordAndForAll) {
    SearchSite::Options options;
    options.fixtures = {{"A", "GB 1-2020", "t", "d", "p", "现行"},
                        {"B", "GB 2-2020", "t", "d", "p", "现行"}};
    SearchSite site(options);
    auto status_of = [&](const char* keyword) {
        int status = -1;
        http::http_request("http://" + site.host() + "/s.jsp?keyword=" + keyword + "&pageNum=1", 0,
                           {}, nullptr, nullptr, nullptr, nullptr, &status);
        return status;
    };
    // A fault set for keyword A touches no other keyword.
    site.set_fault("A", {FaultKind::kStatus500, 0});
    EXPECT_EQ(status_of("A"), 500);
    EXPECT_EQ(status_of("B"), 200);
    // The fault for all applies to keywords without their own fault. A reset gives no answer, so
    // the status stays 0.
    site.set_fault_for_all({FaultKind::kReset, 0});
    EXPECT_EQ(status_of("B"), 0);
    EXPECT_EQ(status_of("A"), 500);  // its own fault wins
    // clear_faults removes both the per-keyword and the for-all fault.
    site.clear_faults();
    EXPECT_EQ(status_of("A"), 200);
    // The reset came on a connection that had served before, so the client
    // sent that request once more on a fresh one, as HTTP clients do when a
    // kept-alive connection dies unanswered.
    ASSERT_EQ(site.requests().size(), 6u);
    EXPECT_EQ(site.requests()[1].target, "/s.jsp?keyword=B&pageNum=1");
}

}  // namespace

namespace {

using testsupport::RawClient;
using text::Text;

// A search for keyword GBT50001, used wherever a test needs an ordinary search answer.
const std::string kSearch = "/s.jsp?keyword=GBT50001&pageNum=1";

// Status stays -1 unless the request sets it. current_row is true only when extraction finds a
// current status in the body.
struct Answer {
    int status = -1;
    Text response_headers;
    bool current_row = false;
};

// Every answer's body goes through extraction, error pages included, so a refused page with no
// current row gives false.
Answer search(const SearchSite& site, const std::string& target = kSearch) {
    Answer a;
    const http::Bytes body = http::http_request("http://" + site.host() + target, 0, {}, nullptr,
                                                nullptr, nullptr, &a.response_headers, &a.status);
    a.current_row = lookup::extract_current_row(text::bytes_to_text(body)).status == GBK("现行");
    return a;
}

// Prefix match per CRLF line, case-sensitive; "Retry-After: 7" gives "7". "(none)" stands for a
// missing header.
std::string header_value(const Text& headers, const std::string& name) {
    for (const Text& line : text::split_text(headers, "\r\n")) {
        if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
    }
    return "(none)";
}

// Two requests on one RawClient count as one connection. A second client makes two connections and
// three requests in all.
TEST(KeepAlive, AnswersOneRequestAfterAnotherOnOneConnection) {
    SearchSite site;
    RawClient client(site.port());
    ASSERT_TRUE(client.connected());
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(client.get(kSearch));
        const std::string answer = client.read_answer();
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
        EXPECT_EQ(answer.find("Connection: close"), std::string::npos);
    }
    EXPECT_EQ(site.connections(), 1);
    RawClient second(site.port());
    ASSERT_TRUE(second.get(kSearch));
    EXPECT_EQ(second.read_answer().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(site.connections(), 2);
    EXPECT_EQ(site.requests().size(), 3u);
}

// HEAD and GET are pipelined in one send; /echo answers with the method and "\n". No "HEAD\n" may
// arrive, and the GET answer's status line must follow right after the HEAD answer's headers.
TEST(KeepAlive, AHeadAnswerCarriesNoBodyIntoTheNextAnswer) {
    SearchSite site;
    RawClient client(site.port());
    ASSERT_TRUE(
        client.send("HEAD /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                    "GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const std::string got = client.read_until("GET\n");
    EXPECT_EQ(got.find("HEAD\n"), std::string::npos) << got;
    EXPECT_NE(got.find("\r\n\r\nHTTP/1.1 200"), std::string::npos) << got;
}

// statuses lists the expected status of each search in turn. retry_after is the Retry-After value
// expected on refused answers, "(none)" when no header.
struct ThrottleCase {
    const char* name;
    Throttle throttle;
    std::vector<int> statuses;  // of successive searches
    std::string retry_after;    // on a refused answer
    friend void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << c.name; }
};

class Throttling : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(Throttling, RefusesTheFirstOfEveryGroupOfSearches) {
    const ThrottleCase& c = GetParam();
    SearchSite site;
    site.set_throttle(c.throttle);
    // An /echo request goes first and must not advance the throttle's count.
    ASSERT_EQ(search(site, "/echo").status, 200);  // only searches are counted
    for (std::size_t i = 0; i < c.statuses.size(); ++i) {
        const Answer a = search(site);
        EXPECT_EQ(a.status, c.statuses[i]) << "search " << i;
        // Any non-200 counts as refused. A refused answer carries no current row, and only a
        // refused answer carries Retry-After.
        const bool refused = a.status != 200;
        EXPECT_EQ(a.current_row, !refused) << "search " << i;
        EXPECT_EQ(header_value(a.response_headers, "Retry-After"),
                  refused ? c.retry_after : "(none)")
            << "search " << i;
    }
}

// Fields are every, refused, status, retry_after_s. {6, 2, 503, 1} refuses searches 1-2 and 7-8 of
// 1-9. With {3, 1, 429, -1} the header is absent, so a negative value sends none.
INSTANTIATE_TEST_SUITE_P(
    Cases, Throttling,
    ::testing::Values(ThrottleCase{"two_of_six_503_retry_after_1",
                                   {6, 2, 503, 1},
                                   {503, 503, 200, 200, 200, 200, 503, 503, 200},
                                   "1"},
                      ThrottleCase{"one_of_three_429_without_retry_after",
                                   {3, 1, 429, -1},
                                   {429, 200, 200, 429, 200},
                                   "(none)"},
                      ThrottleCase{"every_search_refused", {1, 1, 503, 30}, {503, 503}, "30"},
                      ThrottleCase{"off", {}, {200, 200}, "(none)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Throttle set in the options applies from the first search. set_throttle restarts the count, so
// search four is refused although the old count would have let it through.
TEST(Throttling, FromTheProgramsOptionsAndCountedAfreshWhenSetAgain) {
    SearchSite::Options options;
    options.throttle = {2, 1, 503, 1};
    SearchSite site(options);
    EXPECT_EQ(search(site).status, 503);
    EXPECT_EQ(search(site).status, 200);
    EXPECT_EQ(search(site).status, 503);
    site.set_throttle({2, 1, 503, 1});
    EXPECT_EQ(search(site).status, 503);
}

struct ThrottleSpecCase {
    const char* name;
    const char* spec;
    bool valid;
    Throttle expected;
    friend void PrintTo(const ThrottleSpecCase& c, std::ostream* os) { *os << c.name; }
};

class ThrottleSpec : public ::testing::TestWithParam<ThrottleSpecCase> {};

TEST_P(ThrottleSpec, Parses) {
    const ThrottleSpecCase& c = GetParam();
    // Every field starts at 99, so a failed parse is seen to leave the Throttle untouched.
    Throttle t{99, 99, 99, 99};
    std::string error;
    EXPECT_EQ(parse_throttle(c.spec, t, error), c.valid) << error;
    if (c.valid) {
        EXPECT_EQ(t.every, c.expected.every);
        EXPECT_EQ(t.refused, c.expected.refused);
        EXPECT_EQ(t.status, c.expected.status);
        EXPECT_EQ(t.retry_after_s, c.expected.retry_after_s);
    } else {
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(t.every, 99);  // left alone
    }
}

// A spec is every:refused with optional status and Retry-After seconds, defaulting to 503 and 1.
// Failing specs have too few or too many parts, more refused than every, every of 0, a negative, a
// non-number, an empty part, status 99, or nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThrottleSpec,
    ::testing::Values(ThrottleSpecCase{"defaults", "6:2", true, {6, 2, 503, 1}},
                      ThrottleSpecCase{"status", "6:2:429", true, {6, 2, 429, 1}},
                      ThrottleSpecCase{"all_four", "6:2:503:0", true, {6, 2, 503, 0}},
                      ThrottleSpecCase{"one_part", "6", false, {}},
                      ThrottleSpecCase{"five_parts", "6:2:503:1:1", false, {}},
                      ThrottleSpecCase{"more_refused_than_every", "6:7", false, {}},
                      ThrottleSpecCase{"every_zero", "0:0", false, {}},
                      ThrottleSpecCase{"negative", "6:-1", false, {}},
                      ThrottleSpecCase{"not_a_number", "six:2", false, {}},
                      ThrottleSpecCase{"empty_part", "6::503", false, {}},
                      ThrottleSpecCase{"status_out_of_range", "6:2:99", false, {}},
                      ThrottleSpecCase{"empty", "", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultSpecCase {
    const char* name;
    const char* spec;
    bool valid;
    search_site::FaultKind kind;
    int delay_ms;
    friend void PrintTo(const FaultSpecCase& c, std::ostream* os) { *os << c.name; }
};

class FaultSpec : public ::testing::TestWithParam<FaultSpecCase> {};

TEST_P(FaultSpec, Parses) {
    const FaultSpecCase& c = GetParam();
    // delay_ms starts at 99, so a failed parse is seen to leave the Fault untouched.
    Fault f{search_site::FaultKind::kDelay, 99};
    std::string error;
    EXPECT_EQ(search_site::parse_fault(c.spec, f, error), c.valid) << error;
    if (c.valid) {
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.delay_ms, c.delay_ms);
    } else {
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(f.delay_ms, 99);  // left alone
    }
}

// A spec is a kind name, optionally ":ms". Trickle without ms gives 0. Reset takes no ms, and an
// empty or non-numeric ms fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaultSpec,
    ::testing::Values(
        FaultSpecCase{"stall", "stall", true, search_site::FaultKind::kStall, 0},
        FaultSpecCase{"trickle_every_second", "trickle", true, search_site::FaultKind::kTrickle, 0},
        FaultSpecCase{"trickle_chunked_ms", "trickle-chunked:200", true,
                      search_site::FaultKind::kTrickleChunked, 200},
        FaultSpecCase{"delay_ms", "delay:50", true, search_site::FaultKind::kDelay, 50},
        FaultSpecCase{"ms_where_none_is_taken", "reset:5", false, {}, 0},
        FaultSpecCase{"bad_ms", "trickle:x", false, {}, 0},
        FaultSpecCase{"empty_ms", "trickle:", false, {}, 0},
        FaultSpecCase{"unknown_kind", "slow", false, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusAnswerCase {
    const char* name;
    Fault fault;
    int status;
    std::string retry_after;
    bool current_row;
    friend void PrintTo(const StatusAnswerCase& c, std::ostream* os) { *os << c.name; }
};

class StatusAnswer : public ::testing::TestWithParam<StatusAnswerCase> {};

TEST_P(StatusAnswer, ForOneKeywordAndForAll) {
    const StatusAnswerCase& c = GetParam();
    SearchSite site;
    // The fault is set for GBT50001 only, so the GB50016 search just after must still answer 200.
    site.set_fault("GBT50001", c.fault);
    Answer a = search(site);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(header_value(a.response_headers, "Retry-After"), c.retry_after);
    EXPECT_EQ(a.current_row, c.current_row);
    EXPECT_EQ(search(site, "/s.jsp?keyword=GB50016&pageNum=1").status, 200);

    site.clear_faults();
    // The same fault for all must give GB50016 the same status and page; Retry-After is checked
    // only for the per-keyword answer.
    site.set_fault_for_all(c.fault);
    a = search(site, "/s.jsp?keyword=GB50016&pageNum=1");
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.current_row, c.current_row);
}

// The third and fourth values are the status and Retry-After seconds. A fifth value of true gives
// a page that still has a current row. {FaultKind::kStatus} alone answers 503 with no header and
// no such page.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusAnswer,
    ::testing::Values(
        StatusAnswerCase{
            "forbidden_error_page", {FaultKind::kStatus, 0, 403}, 403, "(none)", false},
        StatusAnswerCase{"too_many_with_retry_after_and_page",
                         {FaultKind::kStatus, 0, 429, 7, true},
                         429,
                         "7",
                         true},
        StatusAnswerCase{"unavailable_whose_page_still_has_a_current_row",
                         {FaultKind::kStatus, 0, 503, 1, true},
                         503,
                         "1",
                         true},
        StatusAnswerCase{"unavailable_error_page", {FaultKind::kStatus}, 503, "(none)", false}),
    [](const auto& info) { return std::string(info.param.name); });

// What the client receives on a connection that already carried one answer.
struct ConnectionFaultCase {
    // answer_starts must prefix what arrived; must_hold must occur somewhere in it.
    const char* name;
    FaultKind fault;
    std::string answer_starts;  // "" for no answer at all
    std::string must_hold;      // in what arrived
    friend void PrintTo(const ConnectionFaultCase& c, std::ostream* os) { *os << c.name; }
};

class FaultOnAKeptConnection : public ::testing::TestWithParam<ConnectionFaultCase> {};

TEST_P(FaultOnAKeptConnection, EndsTheConnectionAsTheFaultSays) {
    const ConnectionFaultCase& c = GetParam();
    SearchSite site;
    // The fault is set for GB50016 only, so the first search on the connection (GBT50001) is
    // answered normally. The 50 is the fault's delay in milliseconds.
    site.set_fault("GB50016", {c.fault, 50});
    RawClient client(site.port());
    ASSERT_TRUE(client.get(kSearch));
    ASSERT_EQ(client.read_answer().rfind("HTTP/1.1 200", 0), 0u);
    ASSERT_TRUE(client.get("/s.jsp?keyword=GB50016&pageNum=1"));
    std::string got;
    // Trickle answers do not end, so reading stops after two body bytes; the other faults must
    // close the connection.
    if (c.fault == FaultKind::kTrickle) {
        got = client.read_until("\r\n\r\n  ");  // two spaces, one interval apart
    } else if (c.fault == FaultKind::kTrickleChunked) {
        // Two one-byte chunks, each holding a space.
        got = client.read_until("\r\n\r\n1\r\n \r\n1\r\n \r\n");
    } else {
        EXPECT_TRUE(client.read_until_closed(got)) << "the connection stayed open";
    }
    EXPECT_EQ(got.rfind(c.answer_starts, 0), 0u) << got.substr(0, 200);
    EXPECT_NE(got.find(c.must_hold), std::string::npos) << got.substr(0, 200);
    if (c.answer_starts.empty()) {
        EXPECT_EQ(got, "");
    }
    // RawClient never reconnects, unlike http_request, so the fault leaves exactly one connection.
    EXPECT_EQ(site.connections(), 1);
}

// The truncated answer announces Connection: close. Broken chunks contain the size line "zz",
// which is not hex. Trickle announces Content-Length 1000000000.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaultOnAKeptConnection,
    ::testing::Values(ConnectionFaultCase{"reset_closes_without_an_answer", FaultKind::kReset, "",
                                          ""},
                      ConnectionFaultCase{"truncated_closes_after_half", FaultKind::kTruncated,
                                          "HTTP/1.1 200", "Connection: close"},
                      ConnectionFaultCase{"broken_chunks_close", FaultKind::kBrokenChunks,
                                          "HTTP/1.1 200", "\r\nzz\r\n"},
                      ConnectionFaultCase{"trickle_announces_a_gigabyte", FaultKind::kTrickle,
                                          "HTTP/1.1 200", "Content-Length: 1000000000\r\n"},
                      ConnectionFaultCase{"trickle_in_chunks", FaultKind::kTrickleChunked,
                                          "HTTP/1.1 200", "Transfer-Encoding: chunked\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
