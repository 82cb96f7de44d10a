// The search lookup end to end against the stand-in site.
#include <gtest/gtest.h>

#include <thread>

#include "lookup/search.h"
#include "tests/support/raw_listener.h"
#include "text/gbk.h"
#include "tools/search_site/search_site.h"

using search_site::FaultKind;
using search_site::SearchSite;
using text::Text;

namespace {

// Each test gets its own SearchSite and a lookup::Site aimed at its host. site_ is declared first
// so it is built before lookup_site_ reads site_.host() in its initializer.
class SearchLookup : public ::testing::Test {
  protected:
    // Builds the expected URL by plain concatenation with no escaping, so a keyword such as "A&B"
    // must appear raw, as in ".../s.jsp?keyword=A&B&pageNum=1".
    Text url_for(const Text& keyword) const {
        return "http://" + site_.host() + "/s.jsp?keyword=" + keyword + "&pageNum=1";
    }
    Text last_search_url() const { return lookup_site_.last_search_url(); }
    lookup::LookupResult lookup_standard(const Text& keyword, Text* used = nullptr) {
        return lookup_site_.lookup_standard(keyword, used);
    }
    SearchSite site_;
    lookup::Site lookup_site_{site_.host()};
};

// One keyword gives exactly one request, and the result fields come from the site's row, with
// detail_ref keeping its quotes.
TEST_F(SearchLookup, FindsTheCurrentEditionAndRemembersTheUrl) {
    const lookup::LookupResult r = lookup_standard("GBT50001");
    EXPECT_EQ(r.status, GBK("现行"));
    EXPECT_EQ(r.number, "GB/T 50001-2017");
    EXPECT_EQ(r.title, GBK("房屋建筑制图统一标准"));
    EXPECT_EQ(r.publish_date, "2017-09-27");
    EXPECT_EQ(r.detail_ref, "'/detail/1.html'");
    EXPECT_EQ(last_search_url(), url_for("GBT50001"));
    ASSERT_EQ(site_.requests().size(), 1u);
    EXPECT_EQ(site_.requests()[0].target, "/s.jsp?keyword=GBT50001&pageNum=1");
}

// Each keyword holds a character that URL escaping would change, and both the remembered URL and
// the one returned through used must carry it unchanged. The empty keyword is looked up first, so
// its request is number 0.
TEST_F(SearchLookup, UrlIsBuiltByteForByte) {
    for (const Text& keyword : {Text(""), Text("A&B"), Text("A#B"), Text("A%2B"), Text("A+B")}) {
        Text used;
        lookup_standard(keyword, &used);
        EXPECT_EQ(last_search_url(), url_for(keyword));
        EXPECT_EQ(used, url_for(keyword));
    }
    EXPECT_EQ(site_.requests()[0].target, "/s.jsp?keyword=&pageNum=1");
}

// Each lookup replaces the remembered URL, so only the last keyword's URL is kept.
TEST_F(SearchLookup, TwoLookupsLeaveTheSecondUrl) {
    lookup_standard("GBT50001");
    lookup_standard("GB50016");
    EXPECT_EQ(last_search_url(), url_for("GB50016"));
}

// current says whether the fault still leaves the in-force row readable.
struct OutcomeCase {
    const char* name;
    FaultKind fault;
    bool current;
    friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class FaultyPage : public SearchLookup, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(FaultyPage, Outcome) {
    site_.set_fault("GBT50001", {GetParam().fault, 0});
    const lookup::LookupResult r = lookup_standard("GBT50001");
    // Only the error status still yields the in-force edition. Every other fault ends in the
    // not-found status with an empty number, yet the URL is remembered either way.
    EXPECT_EQ(r.status, GetParam().current ? GBK("现行") : GBK("未找到现行"));
    EXPECT_EQ(r.number, GetParam().current ? "GB/T 50001-2017" : "");
    EXPECT_EQ(last_search_url(), url_for("GBT50001"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaultyPage,
    ::testing::Values(OutcomeCase{"error_status_page_still_parsed", FaultKind::kStatus500, true},
                      OutcomeCase{"nul_before_rows_cuts_the_page", FaultKind::kNulByte, false},
                      OutcomeCase{"page_not_in_gbk", FaultKind::kNotGbk, false},
                      OutcomeCase{"connection_closed", FaultKind::kReset, false},
                      OutcomeCase{"truncated", FaultKind::kTruncated, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A keyword with no result and one with no edition in force both end in the same not-found status.
TEST_F(SearchLookup, NoResultAndNoEditionInForce) {
    EXPECT_EQ(lookup_standard("GBT99999").status, GBK("未找到现行"));
    EXPECT_EQ(lookup_standard("GB50045").status, GBK("未找到现行"));
}

// Nothing listens on closed_port, so the request fails. Every field is empty except the not-found
// status, and the URL is still remembered.
TEST(SearchLookupFailure, FailedRequestStillLeavesItsUrl) {
    const Text host = "127.0.0.1:" + std::to_string(testsupport::closed_port());
    lookup::Site site(host);
    const lookup::LookupResult r = site.lookup_standard("GBT50001");
    EXPECT_EQ(r, (lookup::LookupResult{"", "", "", "", "", GBK("未找到现行")}));
    EXPECT_EQ(site.last_search_url(), "http://" + host + "/s.jsp?keyword=GBT50001&pageNum=1");
}

// The keyword carries LF and CRLF, and no request reaching the site may hold those lines as
// headers.
TEST_F(SearchLookup, KeywordWithALineBreakPutsNoHeaderOnTheWire) {
    const lookup::LookupResult r = lookup_standard("GB\nX-Injected: 1\r\nY: 2");
    EXPECT_EQ(r.status, GBK("未找到现行"));
    for (const auto& request : site_.requests()) {
        EXPECT_FALSE(request.has_header("X-Injected"));
        EXPECT_FALSE(request.has_header("Y"));
    }
}

// Ten threads run five lookups each, all with one keyword, so every remembered URL must be that
// keyword's. That gives 10 × 5 = 50 found numbers and 50 requests, none of them shared.
TEST_F(SearchLookup, ManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> current{0};
    for (int t = 0; t < 10; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                if (lookup_standard("GB50016").number == "GB 50016-2014") ++current;
                const Text url = last_search_url();
                EXPECT_EQ(url, url_for("GB50016"));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(current.load(), 50);
    EXPECT_EQ(site_.requests().size(), 50u);
}

}  // namespace
