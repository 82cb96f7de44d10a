// Reading a result page once: the listed editions' own statuses (本版状态),
// and what a search answer keeps for the batch.
#include <gtest/gtest.h>

#include "lookup/search.h"
#include "lookup/search_page.h"
#include "lookup/site_text.h"
#include "text/gbk.h"
#include "tests/support/raw_listener.h"
#include "tools/search_site/search_site.h"

namespace {

using text::Text;

// Test pages and words are written in UTF-8, but the readers work on the site's GBK bytes, so both
// inputs and expectations are converted here.
Text gbk(const std::string& utf8) {
    return text::utf8_to_gbk(utf8);
}

// A result row as the site writes it, with `cells` between the number and the end.
std::string row(const std::string& number, const std::string& cells) {
    // The number ends at the '&' of &nbsp;, so row("GB 1-2020", ...) lists GB 1-2020, which
    // normalizes to GB12020.
    return "<tr bgcolor=\"#FFFFFF\"><td>编号：" + number + "&nbsp;</td>" + cells + "</tr>\n";
}

// page is converted to GBK before reading. typed_normalized is matched against each row's
// normalized number. status is the expected word, empty when no row matches or the row has no
// status word.
struct EditionCase {
    const char* name;
    std::string page;  // UTF-8
    const char* typed_normalized;
    const char* status;  // UTF-8
    friend void PrintTo(const EditionCase& c, std::ostream* os) { *os << c.name; }
};

class EditionStatus : public ::testing::TestWithParam<EditionCase> {};

// The status word of the first row whose number normalizes to `normalized`.
Text status_of(const lookup::SearchPage& page, const Text& normalized) {
    // Only the first matching row is looked at. No match returns empty Text, so an unlisted number
    // and a row without a status word read alike.
    for (const lookup::ListedEdition& e : page.editions)
        if (e.normalized_number == normalized) return lookup::site_status_word(e.status);
    return {};
}

TEST_P(EditionStatus, OfTheFirstRowWhoseNumberNormalizesToTheTypedOne) {
    const lookup::SearchPage page = lookup::read_search_page(gbk(GetParam().page));
    EXPECT_EQ(status_of(page, GetParam().typed_normalized), gbk(GetParam().status));
}

// A status counts only as a whole cell's text, even inside a font tag, and never inside other text
// or an attribute. It comes from the row's own cells up to the next row start or the table's end.
// In words_tried_in_order the row reads as 即将实施 although 作废 sits in the earlier cell. A row whose
// number has no '&' still matches the empty normalized number.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditionStatus,
    ::testing::Values(
        EditionCase{"replaced_edition",
                    row("GB/T 50001-2017", "<td><font>现行</font></td>") +
                        row("GB/T 50001-2010", "<td><font>被代替</font></td>"),
                    "GBT500012010", "被代替"},
        EditionCase{"current_edition", row("GB/T 50001-2017", "<td><font>现行</font></td>"),
                    "GBT500012017", "现行"},
        EditionCase{"not_listed", row("GB/T 50001-2017", "<td>现行</td>"), "GBT500012001", ""},
        EditionCase{"first_matching_row_wins",
                    row("GB 1-2020", "<td>废止</td>") + row("GB 1-2020", "<td>现行</td>"),
                    "GB12020", "废止"},
        EditionCase{"word_inside_other_text_is_no_status",
                    row("GB 1-2020", "<td>已废止的标准</td><td title=\"现行\">x</td>"), "GB12020",
                    ""},
        EditionCase{"words_tried_in_order", row("GB 1-2020", "<td>作废</td><td>即将实施</td>"),
                    "GB12020", "即将实施"},
        EditionCase{"status_of_its_own_row_only",
                    row("GB 1-2020", "<td>x</td>") + row("GB 2-2020", "<td>现行</td>"), "GB12020",
                    ""},
        EditionCase{"words_after_the_table_are_no_rows",
                    row("GB 3-2010", "<td><font color=red>被代替</font></td>") +
                        "</table><select><option>现行</option><option>废止</option></select>",
                    "GB32010", "被代替"},
        EditionCase{"row_without_end_tag_runs_to_the_next",
                    "<tr bgcolor=x><td>编号：GB 1-2020&</td><td>废止</td>" +
                        row("GB 2-2020", "<td>现行</td>"),
                    "GB12020", "废止"},
        EditionCase{"number_without_ampersand_reads_empty",
                    "<tr bgcolor=x><td>编号：GB 1-2020</td><td>现行</td></tr>", "", "现行"},
        EditionCase{"no_rows", "<html>没有找到相关标准</html>", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// On the default fixtures the trimmed current row and the one kept as written both equal what
// extract_current_row gives, and one edition is read per fixture.
TEST(SearchPage, KeepsTheCurrentRowAsExtractionGivesIt) {
    const std::string page = search_site::render_page(search_site::default_fixtures());
    const lookup::SearchPage read = lookup::read_search_page(page);
    EXPECT_EQ(read.current, lookup::extract_current_row(page));
    EXPECT_EQ(read.written_current, lookup::extract_current_row(page));
    EXPECT_EQ(read.editions.size(), search_site::default_fixtures().size());
}

// The site leaves spaces after a number, a title, a date: the page is read
// without them, and the current row is kept as written beside it.
TEST(SearchPage, TakesTheSitesTrailingSpacesOff) {
    // Each value ends in a different kind of space: full-width, tab, ASCII, or &nbsp;. The last
    // field is the implement date.
    const std::vector<search_site::Edition> rows = {{"K", "GB/T 50104-2010　", "建筑制图标准\t",
                                                     "2010-08-18 ", "部&nbsp;", "现行",
                                                     "2011-03-01　"}};
    const std::string page = search_site::render_page(rows);
    const lookup::SearchPage read = lookup::read_search_page(page);
    ASSERT_EQ(read.editions.size(), 1u);
    const lookup::ListedEdition& e = read.editions[0];
    // detail_ref is taken from what was read, since only the trimmed text fields are under test
    // here.
    const lookup::LookupResult shown{e.fields.detail_ref, gbk("GB/T 50104-2010"),
                                     gbk("建筑制图标准"), "2010-08-18",
                                     gbk("部"),           gbk("现行")};
    EXPECT_EQ(e.fields, shown);
    EXPECT_EQ(read.current, shown);
    EXPECT_EQ(e.normalized_number, "GBT501042010");
    EXPECT_EQ(e.cells.number, gbk("GB/T 50104-2010"));
    EXPECT_EQ(e.cells.title, gbk("建筑制图标准"));
    EXPECT_EQ(e.cells.implement_date, "2011-03-01");
    // Only written_current keeps the number's trailing full-width space, so callers that need the
    // site's exact text must use it.
    EXPECT_EQ(read.written_current, lookup::extract_current_row(page));
    EXPECT_EQ(read.written_current.number, gbk("GB/T 50104-2010　"));
}

// written is the cell text as the site sends it in GBK, and shown is the expected result after
// trailing spaces are taken off.
struct SpacesCase {
    const char* name;
    std::string written;  // GBK
    std::string shown;
    friend void PrintTo(const SpacesCase& c, std::ostream* os) { *os << c.name; }
};

class TrailingSpaces : public ::testing::TestWithParam<SpacesCase> {};

TEST_P(TrailingSpaces, AreTakenOffEveryWidth) {
    EXPECT_EQ(lookup::shown_site_text(GetParam().written), GetParam().shown);
}

// Trimming takes off trailing runs of ASCII whitespace, full-width spaces, &nbsp;, &#160; and
// &#XA0; in any mix. Spaces inside the text stay, and an all-space value becomes empty. A
// full-width space is matched only on a character boundary, and other entities are left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrailingSpaces,
    ::testing::Values(
        SpacesCase{"none", gbk("GB 1-2020"), gbk("GB 1-2020")},
        SpacesCase{"ascii_space_and_tab", "GB 1-2020 \t\r\n", "GB 1-2020"},
        SpacesCase{"full_width_space", gbk("GB/T 50104-2010　"), gbk("GB/T 50104-2010")},
        SpacesCase{"no_break_space_entities", "GB 1-2020&nbsp;&#160;&#XA0; ", "GB 1-2020"},
        SpacesCase{"a_mixed_run", gbk("建筑制图标准 　\t　"), gbk("建筑制图标准")},
        SpacesCase{"spaces_inside_stay", gbk("GB 1-2020　（2018年版） "),
                   gbk("GB 1-2020　（2018年版）")},
        SpacesCase{"only_spaces", gbk(" 　 "), ""},
        // 啊 is B0 A1: its second byte and a lone A1 after it are no full-width space.
        SpacesCase{"a_second_byte_a1_is_no_space", "\xB0\xA1\xA1", "\xB0\xA1\xA1"},
        SpacesCase{"an_ampersand_of_another_entity_stays", "A&amp;", "A&amp;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every row of the site's layout read whole: the cells' texts and the title
// attribute's fields as the site shows them, less trailing spaces.
TEST(SearchPage, ReadsEveryRowWhole) {
    // The default fixtures render in order, so row i of the page is fixture i.
    std::vector<search_site::Edition> fixtures = search_site::default_fixtures();
    // A word no one has seen in the status cell is kept as written.
    fixtures.push_back({"K", "GB 9-2020", "题", "2020-01-01", "部", "暂停实施", "2020-06-01"});
    const lookup::SearchPage read = lookup::read_search_page(search_site::render_page(fixtures));
    ASSERT_EQ(read.editions.size(), fixtures.size());
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        search_site::Edition e = fixtures[i];
        // Cells are trimmed, so a fixture number ending in a full-width space is compared without
        // it.
        if (e.number.ends_with("　")) e.number.resize(e.number.size() - std::string("　").size());
        const lookup::ListedEdition& got = read.editions[i];
        SCOPED_TRACE(e.number);
        EXPECT_EQ(got.cells.number, gbk(e.number));
        EXPECT_EQ(got.cells.title, gbk(e.title));
        EXPECT_EQ(got.cells.publisher, gbk(e.publisher));
        // When a fixture leaves implement_date empty, the fourth cell is expected to hold the
        // publish date instead.
        EXPECT_EQ(got.cells.implement_date, e.implement_date.empty() ? e.date : e.implement_date);
        EXPECT_EQ(got.cells.site_status, gbk(e.status));
        // Links are numbered from 1 by row position, so the first row links to /detail/1.html.
        // detail_ref is that link wrapped in single quotes.
        EXPECT_EQ(got.cells.detail_link, "/detail/" + std::to_string(i + 1) + ".html");
        EXPECT_EQ(got.fields.detail_ref, "'" + got.cells.detail_link + "'");
        EXPECT_EQ(got.fields.number, gbk(e.number));
        EXPECT_EQ(got.fields.title, gbk(e.title));
        EXPECT_EQ(got.fields.publish_date, e.date);
        EXPECT_EQ(got.fields.publisher, gbk(e.publisher));
        // current() is true only for a row whose status word is 现行.
        EXPECT_EQ(got.current(), e.status == "现行");
    }
    // The appended 暂停实施 row keeps its word in cells.site_status, but its status is kNone.
    EXPECT_EQ(read.editions.back().status, lookup::SiteStatus::kNone);  // no known word there
}

// expected lists number, title, publisher, implement date, status word and detail link, in that
// order.
struct CellsCase {
    const char* name;
    std::string row;  // UTF-8, from just after the row start
    lookup::RowCells expected;
    friend void PrintTo(const CellsCase& c, std::ostream* os) { *os << c.name; }
};

class RowCells : public ::testing::TestWithParam<CellsCase> {};

TEST_P(RowCells, AreReadByPlace) {
    // Each expected field is converted to GBK in place. The cases that expect {} stay all empty.
    lookup::RowCells expected = GetParam().expected;
    for (Text* t : {&expected.number, &expected.title, &expected.publisher,
                    &expected.implement_date, &expected.site_status, &expected.detail_link})
        *t = gbk(*t);
    EXPECT_EQ(lookup::read_row_cells(gbk(GetParam().row)), expected);
}

// Cells are read by place: first number, second title, third publisher, fourth date, fifth status.
// The link comes from an href in the cells. Tag names match in any case, inner tags and edge
// spaces are dropped, and an unclosed cell ends at the next <td>. A sixth cell is ignored, and
// tags whose names only begin with td are no cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowCells,
    ::testing::Values(
        CellsCase{"site_layout",
                  "\"#FFF\" title=\"编号：A 1-2020&#13;\"><td><a href='/d/1.html'><font>A 1-2020"
                  "</font></a></td><td>题&nbsp;</td><TD class=x>部</TD><td> 2021-01-01 </td><td "
                  "><font color=\"#0000FF\">即将实施</font></td></tr>",
                  {"A 1-2020", "题", "部", "2021-01-01", "即将实施", "/d/1.html"}},
        CellsCase{"unclosed_cells",
                  "x><td>A 1-2020<td>题<td>部<td>2021<td>作废",
                  {"A 1-2020", "题", "部", "2021", "作废", ""}},
        CellsCase{
            "fewer_cells", "x><td>A 1-2020</td><td>题</td>", {"A 1-2020", "题", "", "", "", ""}},
        CellsCase{"more_cells_past_the_fifth_ignored",
                  "x><td>1</td><td>2</td><td>3</td><td>4</td><td>5</td><td>6</td>",
                  {"1", "2", "3", "4", "5", ""}},
        CellsCase{"tag_names_that_only_begin_with_td", "x><tdx>A</tdx><thead>B</thead>", {}},
        CellsCase{"no_cells", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The site's result page is known by its shape: result rows, the notice that
// nothing was found, or the page count; any one of them is enough. Anything
// else the site may send is not taken for an answer.
TEST(SearchPage, IsKnownByTheMarksOfTheResultPage) {
    // with_nul puts one NUL byte just before the first table. without_count erases the crumb div
    // up to its closing tag, which stays.
    const std::string with_rows = search_site::render_page(search_site::default_fixtures());
    const std::string without_rows = search_site::render_page({});
    std::string with_nul = with_rows;
    with_nul.insert(with_nul.find("<table"), 1, '\0');
    // The crumb trail's counts gone: the rows still tell.
    const auto without_count = [](std::string page) {
        const std::size_t crumb = page.find("<div class=\"crumb\">");
        return page.erase(crumb, page.find("</div>", crumb) - crumb);
    };
    // The render_page calls with false give the same layout not in GBK, which is never taken for
    // an answer. A trailing lone lead byte also rules a page out. A page count needs its digits,
    // though spaces around them are allowed. The 编号： label counts only inside the row tag's title
    // attribute.
    const struct {
        const char* name;
        std::string body;
        bool result_page;
    } cases[] = {
        {"rows", with_rows, true},
        {"no_rows", without_rows, true},
        {"count_with_spaces", gbk("<p>共 0 页</p>"), true},
        {"empty", "", false},
        {"utf8", search_site::render_page(search_site::default_fixtures(), false), false},
        {"nul", with_nul, false},
        {"cut_character", without_rows + "\x81", false},
        {"count_without_digits", gbk("<p>共页</p>"), false},
        {"another_layout", gbk("<html>访问受限<tr bgcolor=\"#FFFFFF\"><td>现行</td></tr></html>"),
         false},
        {"rows_without_count", without_count(with_rows), true},
        {"notice_without_count", without_count(without_rows), true},
        {"one_row", gbk("<tr bgcolor=\"#FFF\" title=\"编号：GB 1-2000&#13;\"><td>A</td></tr>"),
         true},
        {"label_outside_the_row_tag", gbk("<tr bgcolor=\"#FFF\"><td>编号：GB 1-2000</td></tr>"),
         false},
        {"maintenance", gbk("<html><p>网站维护中，请稍后再试。</p></html>"), false},
        {"error_page", "<html><h1>Internal Server Error</h1></html>", false},
        {"rows_in_another_charset",
         without_count(search_site::render_page(search_site::default_fixtures(), false)), false},
    };
    // The case name is printed on failure, since the bodies are long or binary.
    for (const auto& c : cases)
        EXPECT_EQ(lookup::is_result_page(c.body), c.result_page) << c.name;
}

// headers is a raw header block. seconds is the expected result, with -1 meaning no usable
// Retry-After.
struct RetryAfterCase {
    const char* name;
    const char* headers;
    long long seconds;
    friend void PrintTo(const RetryAfterCase& c, std::ostream* os) { *os << c.name; }
};

class RetryAfter : public ::testing::TestWithParam<RetryAfterCase> {};

TEST_P(RetryAfter, WholeSecondsOrNone) {
    EXPECT_EQ(lookup::retry_after_seconds(GetParam().headers), GetParam().seconds);
}

// The header name matches in any case and surrounding spaces are ignored. Only non-negative whole
// seconds count, so a date or a negative gives -1. 99999999 is kept as written, while a larger
// value is clamped to kLongestRetryAfter.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetryAfter,
    ::testing::Values(RetryAfterCase{"seconds", "Content-Type: text/html\r\nRetry-After: 5", 5},
                      RetryAfterCase{"any_case_and_spaces", "retry-after:   12  ", 12},
                      RetryAfterCase{"zero", "Retry-After: 0", 0},
                      RetryAfterCase{"date_is_not_seconds",
                                     "Retry-After: Wed, 21 Oct 2037 07:28:00 GMT", -1},
                      RetryAfterCase{"negative", "Retry-After: -3", -1},
                      RetryAfterCase{"absent", "Content-Length: 3", -1},
                      RetryAfterCase{"as_long_as_written", "Retry-After: 99999999", 99999999},
                      RetryAfterCase{"huge_is_clamped", "Retry-After: 99999999999999",
                                     lookup::kLongestRetryAfter}),
    [](const auto& info) { return std::string(info.param.name); });

// site_ is declared first so it exists before lookup_site_ is built from its host.
class SearchAnswer : public ::testing::Test {
  protected:
    search_site::SearchSite site_;
    lookup::Site lookup_site_{site_.host()};
};

// The 500 fault is set only for GB50016, so the later GBT50001 search is answered normally. The
// 500 body is still read as a page. After a reset fault on every keyword, no status comes back at
// all.
TEST_F(SearchAnswer, KeepsTheStatusThePageAndTheUrl) {
    site_.set_fault("GB50016", {search_site::FaultKind::kStatus500, 0});
    const lookup::SearchAnswer failed = lookup_site_.search("GB50016");
    EXPECT_EQ(failed.http_status, 500);
    EXPECT_EQ(failed.page.current.number, "GB 50016-2014");  // the page of an error is read too
    EXPECT_EQ(failed.url, lookup_site_.last_search_url());
    EXPECT_FALSE(failed.url_refused);

    const lookup::SearchAnswer ok = lookup_site_.search("GBT50001");
    EXPECT_EQ(ok.http_status, 200);
    EXPECT_EQ(status_of(ok.page, "GBT500012010"), gbk("被代替"));

    site_.set_fault_for_all({search_site::FaultKind::kReset, 0});
    EXPECT_EQ(lookup_site_.search("GBT50001").http_status, 0);
}

// Why no response came is told apart on a connection kept from the search
// before as on a new one: a request that went out and met silence is no
// reply, never a site that cannot be reached.
TEST_F(SearchAnswer, SilenceOnAKeptConnectionIsNoReply) {
    // This first search leaves a connection open, so the stalled one that follows goes out on it.
    // That must still read as kNoReply, while a port with no listener reads as kCannotConnect.
    ASSERT_EQ(lookup_site_.search("GBT50001").http_status, 200);
    site_.set_fault_for_all({search_site::FaultKind::kStall, 0});
    const lookup::SearchAnswer silent = lookup_site_.search("GBT50001", 1);
    EXPECT_EQ(silent.http_status, 0);
    EXPECT_EQ(silent.failure, http::TransferFailure::kNoReply);
    lookup::Site closed("127.0.0.1:" + std::to_string(testsupport::closed_port()));
    EXPECT_EQ(closed.search("GBT50001", 1).failure, http::TransferFailure::kCannotConnect);
}

TEST_F(SearchAnswer, KeepsTheRetryAfterTheSiteAskedFor) {
    // With this throttle the first search is answered 429 with a Retry-After of 7, and the next
    // answer carries none, so retry_after reads -1.
    site_.set_throttle({1000, 1, 429, 7});
    const lookup::SearchAnswer refused = lookup_site_.search("GBT50001");
    EXPECT_EQ(refused.http_status, 429);
    EXPECT_EQ(refused.retry_after, 7);
    EXPECT_EQ(lookup_site_.search("GBT50001").retry_after, -1);
}

// A URL no server would take is not sent, and fails as a request with no
// answer does; the last search URL is still that lookup's.
TEST_F(SearchAnswer, AUrlThatCannotBeSentIsRefusedOutright) {
    // For each keyword that cannot be sent, the search URL is still built and kept as
    // last_search_url. lookup_standard turns the refusal into the not-found status. No request of
    // any case reaches the site.
    const struct {
        const char* name;
        Text keyword;
    } cases[] = {{"line_break", "GB\n1"}, {"longer_than_any_server_takes", Text(70000, '5')}};
    for (const auto& c : cases) {
        const lookup::SearchAnswer a = lookup_site_.search(c.keyword);
        EXPECT_TRUE(a.url_refused) << c.name;
        EXPECT_EQ(a.http_status, 0) << c.name;
        EXPECT_EQ(a.url, lookup_site_.last_search_url()) << c.name;
        EXPECT_EQ(lookup_site_.lookup_standard(c.keyword).status, lookup::status_not_found())
            << c.name;
        EXPECT_EQ(lookup_site_.last_search_url(), lookup_site_.search_url(c.keyword)) << c.name;
    }
    EXPECT_TRUE(site_.requests().empty());
}

}  // namespace
