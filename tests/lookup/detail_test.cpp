// A standard's detail page: its 替代情况 read into statements, its fields,
// and fetching it at a result row's link with what a batch needs to judge it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lookup/detail.h"
#include "lookup/detail_page.h"
#include "lookup/search.h"
#include "tests/support/raw_listener.h"
#include "text/gbk.h"
#include "tools/search_site/search_site.h"

namespace {

using lookup::Replacement;
using lookup::ReplacementKind;
using text::Text;

// Test literals are written in UTF-8 while the readers under test work on GBK text, so every input
// and expected string passes through this conversion before it is compared.
Text gbk(const std::string& utf8) {
    return text::utf8_to_gbk(utf8);
}

// One expected statement in UTF-8. The test turns it into a Replacement of kind, numbers, start
// date and whole statement text, in that order. An empty since means the statement named no start
// date.
struct Statement {
    ReplacementKind kind;
    std::vector<std::string> numbers;  // UTF-8
    std::string since;
    std::string statement;
};

// name becomes the test name's suffix and is what PrintTo shows on failure. field is the raw 替代情况
// text. expected lists the statements in the order they must come out.
struct ReplacementCase {
    const char* name;
    const char* field;  // UTF-8
    std::vector<Statement> expected;
    friend void PrintTo(const ReplacementCase& c, std::ostream* os) { *os << c.name; }
};

class ReplacementField : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(ReplacementField, ReadsIntoTypedStatements) {
    const ReplacementCase& c = GetParam();
    std::vector<Replacement> expected;
    for (const Statement& s : c.expected) {
        std::vector<Text> numbers;
        for (const std::string& n : s.numbers)
            numbers.push_back(gbk(n));
        expected.push_back({s.kind, numbers, gbk(s.since), gbk(s.statement)});
    }
    // The whole vector is compared, so the count and order of statements matter as much as each
    // statement's kind, numbers and text.
    EXPECT_EQ(lookup::read_replacements(gbk(c.field)), expected);
}

using K = ReplacementKind;

// The verb gives the kind: 被…代替, 代替, 替代, and 自…起部分条款 for a partial one with its start date. The
// full-width '；' starts a new statement. In replaces_two_one_verb a bare number after ';' joins
// the statement of the verb before it, but after an unrecognised piece it stays a kOther piece of
// its own. '、' separates numbers inside one statement. Edge spaces are trimmed from the statement
// text, and a revision suffix stays part of its number. Empty pieces are dropped, so ";; ;" yields
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacementField,
    ::testing::Values(
        ReplacementCase{"replaced_by",
                        "被GB 50016-2014代替",
                        {{K::kReplacedBy, {"GB 50016-2014"}, "", "被GB 50016-2014代替"}}},
        ReplacementCase{"replaces_two_one_verb",
                        "代替GB 50016-2006;GB 50045-95",
                        {{K::kReplaces,
                          {"GB 50016-2006", "GB 50045-95"},
                          "",
                          "代替GB 50016-2006;GB 50045-95"}}},
        ReplacementCase{"partial",
                        "自2020-01-01起部分条款被GB 55037-2022代替",
                        {{K::kPartial,
                          {"GB 55037-2022"},
                          "2020-01-01",
                          "自2020-01-01起部分条款被GB 55037-2022代替"}}},
        ReplacementCase{"both_ways_full_width_separator",
                        "被JGJ 130-2026代替；代替JGJ 130-2001",
                        {{K::kReplacedBy, {"JGJ 130-2026"}, "", "被JGJ 130-2026代替"},
                         {K::kReplaces, {"JGJ 130-2001"}, "", "代替JGJ 130-2001"}}},
        ReplacementCase{
            "revision_in_the_number",
            "代替GB 50045-95(2005年版)",
            {{K::kReplaces, {"GB 50045-95(2005年版)"}, "", "代替GB 50045-95(2005年版)"}}},
        ReplacementCase{
            "several_in_one_statement",
            " 被GB 1-2020、GB 2-2020代替 ",
            {{K::kReplacedBy, {"GB 1-2020", "GB 2-2020"}, "", "被GB 1-2020、GB 2-2020代替"}}},
        ReplacementCase{
            "other_verb", "替代GB 3-2001", {{K::kReplaces, {"GB 3-2001"}, "", "替代GB 3-2001"}}},
        ReplacementCase{"unknown_form_kept_as_text",
                        "无;GB 4-2001",
                        {{K::kOther, {}, "", "无"}, {K::kOther, {}, "", "GB 4-2001"}}},
        ReplacementCase{"empty_pieces_skipped", ";; ;", {}}, ReplacementCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A trail byte that is ';' would split a character in two; GBK has none, but
// the full-width separator's bytes must be matched as one character.
TEST(ReplacementField, SeparatorsAreMatchedAsWholeCharacters) {
    // 0xA3 0xBB is "；"; here its bytes straddle two characters (0xB0 0xA3, 0xBB 0xA1).
    const Text straddling = Text("\xB0\xA3\xBB\xA1") + gbk("被GB 1-2020代替");
    // A single statement equal to the whole input shows the bytes were stepped through by whole
    // GBK characters, so no separator was found across the character boundary.
    const auto got = lookup::read_replacements(straddling);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].statement, straddling);
}

// The detail page that search_site renders for this edition is read back into number, implement
// date, status and raw 替代情况 text. That text is also parsed into one statement carrying both
// numbers. ASCII-only values compare without conversion because their bytes are the same in GBK.
TEST(DetailPage, ReadsTheStandInsFields) {
    search_site::Edition e{
        "GB50016", "GB 50016-2014", "建筑设计防火规范", "2014-08-27",
        "部",      "现行",          "2015-05-01",       "代替GB 50016-2006;GB 50045-95(2005年版)"};
    const lookup::DetailPage page = lookup::read_detail_page(search_site::render_detail_page(e));
    EXPECT_TRUE(page.has_replacement_field);
    EXPECT_EQ(page.number, "GB 50016-2014");
    EXPECT_EQ(page.implement_date, "2015-05-01");
    EXPECT_EQ(page.status, gbk("现行"));
    EXPECT_EQ(page.replacement_text, gbk("代替GB 50016-2006;GB 50045-95(2005年版)"));
    ASSERT_EQ(page.replacements.size(), 1u);
    EXPECT_EQ(page.replacements[0].numbers.size(), 2u);
}

// An empty cell after the label must read as an empty field, not as the next row's text, and the
// next row's 实施日期 is still read on its own.
TEST(DetailPage, AnEmptyFieldDoesNotReadTheNextRow) {
    const std::string page =
        "<table><tr><td>替代情况：</td><td></td></tr>\n<tr><td>实施日期：</td><td>2001-01-01</td>"
        "</tr></table>";
    const lookup::DetailPage read = lookup::read_detail_page(gbk(page));
    EXPECT_TRUE(read.has_replacement_field);
    EXPECT_EQ(read.replacement_text, "");
    EXPECT_TRUE(read.replacements.empty());
    EXPECT_EQ(read.implement_date, "2001-01-01");
    // On one line, with no row around it, a field ends at the next block.
    EXPECT_EQ(lookup::labelled_field(gbk("<p>替代情况：被GB 1-2020代替</p><p>实施日期：x</p>"),
                                     gbk("替代情况：")),
              gbk("被GB 1-2020代替"));
}

// Neither an empty body, an error page, nor the label word without its full-width colon counts as
// the field, and no statements are read from them.
TEST(DetailPage, APageWithoutTheFieldSaysSo) {
    for (const char* page : {"", "<html><h1>404</h1></html>", "替代情况"}) {
        const lookup::DetailPage read = lookup::read_detail_page(gbk(page));
        EXPECT_FALSE(read.has_replacement_field) << page;
        EXPECT_TRUE(read.replacements.empty());
    }
}

// Members are constructed in declaration order, so site_ exists before lookup_site_ is built from
// its host.
class FetchDetail : public ::testing::Test {
  protected:
    search_site::SearchSite site_;
    lookup::Site lookup_site_{site_.host()};
};

// The detail link comes from the search result row. Fetching it leaves last_search_url holding the
// search's URL, and the last request the site saw targets the link exactly as written.
TEST_F(FetchDetail, ReadsTheRowsLinkAndLeavesTheSearchUrlAlone) {
    const lookup::SearchAnswer search = lookup_site_.search("GBJ16");
    ASSERT_EQ(search.page.editions.size(), 1u);
    const Text link = search.page.editions[0].cells.detail_link;
    const lookup::DetailAnswer detail = lookup::fetch_detail(site_.host(), link, 5);
    EXPECT_EQ(detail.http_status, 200);
    EXPECT_EQ(detail.url, "http://" + site_.host() + link);
    EXPECT_EQ(lookup_site_.last_search_url(), search.url);
    ASSERT_EQ(detail.page.replacements.size(), 1u);
    EXPECT_EQ(detail.page.replacements[0].kind, ReplacementKind::kReplacedBy);
    EXPECT_EQ(detail.page.replacements[0].numbers, std::vector<Text>{"GB 50016-2006"});
    EXPECT_EQ(site_.requests().back().target, link);
}

// The ZZ9004 row's link is answered with 404, and nothing is read from that body.
TEST_F(FetchDetail, ADeadLinkIsA404WithNothingRead) {
    const lookup::SearchAnswer search = lookup_site_.search("ZZ9004");
    ASSERT_EQ(search.page.editions.size(), 1u);
    const lookup::DetailAnswer detail =
        lookup::fetch_detail(site_.host(), search.page.editions[0].cells.detail_link);
    EXPECT_EQ(detail.http_status, 404);
    EXPECT_FALSE(detail.page.has_replacement_field);
}

// detail_url adds the leading slash a relative link lacks. A link carrying CR LF is refused before
// anything goes out: url_refused is set, the status stays 0 and the site recorded no request.
TEST_F(FetchDetail, ALinkWithoutItsSlashAndOneThatCannotBeSent) {
    EXPECT_EQ(lookup::detail_url(site_.host(), "detail/1.html"),
              "http://" + site_.host() + "/detail/1.html");
    const lookup::DetailAnswer refused =
        lookup::fetch_detail(site_.host(), "/detail/1.html\r\nX-Injected: 1");
    EXPECT_TRUE(refused.url_refused);
    EXPECT_EQ(refused.http_status, 0);
    EXPECT_TRUE(site_.requests().empty());
}

// Against a port with no listener there is no HTTP status, failure holds something other than
// kNone, and the page stays unread.
TEST(FetchDetailFailure, NoAnswerTellsWhy) {
    const Text host = "127.0.0.1:" + std::to_string(testsupport::closed_port());
    const lookup::DetailAnswer detail = lookup::fetch_detail(host, "/detail/1.html", 2);
    EXPECT_EQ(detail.http_status, 0);
    EXPECT_NE(detail.failure, http::TransferFailure::kNone);
    EXPECT_FALSE(detail.page.has_replacement_field);
}

}  // namespace
