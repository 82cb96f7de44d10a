/*
 * Checks documents::read_html on pages given as raw bytes. A block or a line break ends a passage,
 * each table row is one passage, and scripts, styles and comments are dropped. The charset comes
 * from a byte order mark, a <meta> or the bytes themselves. A <meta> is followed when the bytes
 * fit it and overruled when they do not, and bytes no charset reads show as '?' and flag their
 * passage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/documents.h"
#include "tests/documents/document_support.h"
#include "text/codepage.h"
#include "text/iconv_loop.h"

namespace {

using documents_test::Seen;
using documents_test::seen;

struct MarkupCase {
    const char* name;
    std::string html;
    std::vector<Seen> expected;
};

// A '<' that opens no tag is text, and a '>' inside a quoted attribute value does not end the tag.
// A tag still open at the end of the page gives nothing.
class HtmlMarkup : public testing::TestWithParam<MarkupCase> {};

// In tables, <br> inside a cell becomes a space in the row, while in a div it ends the passage. A
// row left open, like the uppercase TR, ends at </table>. Paragraph numbers skip tables, so "后" is
// paragraph 2.
TEST_P(HtmlMarkup, GivesEachBlocksTextAtItsPlace) {
    const documents::Read read = documents::read_html(GetParam().html);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(seen(read), GetParam().expected);
}

// Numeric references in decimal and hex decode, and so do named ones such as &amp; and &mdash;.
// &foo; and a bare & stay as written. References to zero, a lone surrogate or a point past the
// Unicode range each become '?'. Tag-like text inside scripts, styles and comments gives nothing,
// in either letter case.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlMarkup,
    testing::Values(
        MarkupCase{"ParagraphsInOrder",
                   "<p>编制依据</p><p>GB/T 50001-2017 房屋建筑制图统一标准</p>",
                   {{"编制依据", "第1段"}, {"GB/T 50001-2017 房屋建筑制图统一标准", "第2段"}}},
        MarkupCase{
            "ReferencesDecoded",
            "<p>GB&#47;T&nbsp;50001&mdash;2017 &amp; &#x5408;&#26684; &lt;x&gt; &foo; a&b</p>",
            {{"GB/T 50001—2017 & 合格 <x> &foo; a&b", "第1段"}}},
        MarkupCase{
            "ReferenceToNoCharacter", "<p>a&#0;b&#xD800;c&#99999999;d</p>", {{"a?b?c?d", "第1段"}}},
        MarkupCase{"ScriptsStylesCommentsSkipped",
                   "<style>p{color:red}</style><script>var s = \"<p>GB 1-2000</p>\";</script>"
                   "<!-- <p>GB 2-2000</p> --><p>正文</p><SCRIPT>x</SCRIPT>",
                   {{"正文", "第1段"}}},
        MarkupCase{"HeadWithoutItsClosingTag",
                   "<html><head><meta charset=\"utf-8\"><title>标题</title><body><p>正文</p>",
                   {{"正文", "第1段"}}},
        MarkupCase{"TableRowsAreOnePassageEach",
                   "<p>前</p><table><tr><th>序号</th><th>标准</th></tr>"
                   "<tr><td>1</td><td>GB 50016-2014</td></tr><TR><td>2</td><td>JGJ<br>3</td>"
                   "</table><p>后</p><table><tr><td>GB 3</td></tr></table>",
                   {{"前", "第1段"},
                    {"序号 标准", "表1 第1行"},
                    {"1 GB 50016-2014", "表1 第2行"},
                    {"2 JGJ 3", "表1 第3行"},
                    {"后", "第2段"},
                    {"GB 3", "表2 第1行"}}},
        MarkupCase{"TableInACellStaysInTheRow",
                   "<table><tr><td>1</td><td><table><tr><td>GB 1</td></tr><tr><td>GB 2</td>"
                   "</tr></table></td></tr><tr><td>2</td></tr></table>",
                   {{"1 GB 1 GB 2", "表1 第1行"}, {"2", "表1 第2行"}}},
        MarkupCase{"LineBreaksEndPassages",
                   "<div>一<br>二<br/>三</div>",
                   {{"一", "第1段"}, {"二", "第2段"}, {"三", "第3段"}}},
        MarkupCase{"InlineElementsJoinText",
                   "<p>GB/T <b>50001</b>-<span class=\"y\">2017</span></p>",
                   {{"GB/T 50001-2017", "第1段"}}},
        MarkupCase{
            "WhitespaceMadeSingleSpaces", "<p>  GB\n\t 50001 \r\n</p>", {{"GB 50001", "第1段"}}},
        MarkupCase{"LoneAngleBracketIsText",
                   "<p>a < b</p><p>c <3 <</p>",
                   {{"a < b", "第1段"}, {"c <3 <", "第2段"}}},
        MarkupCase{"QuotedAngleBracketInAttribute",
                   "<p title=\"a>b\" data-x='>'>正文</p>",
                   {{"正文", "第1段"}}},
        MarkupCase{"UnclosedTagAtTheEnd", "<p>正文</p><p class=\"x", {{"正文", "第1段"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes of one page; every case must give kCited as paragraph 1.
struct CharsetCase {
    const char* name;
    std::string bytes;
};

const std::string kCited = "编制依据：GB 50016-2014《建筑设计防火规范》";

// The output of multibyte_to_wide, taken as little-endian UTF-16, loses its last two bytes.
// Swapping each byte pair gives big-endian, and the matching byte order mark goes in front.
std::string utf16(const std::string& utf8, bool big_endian) {
    std::string wide = text::multibyte_to_wide(utf8).str();
    wide.resize(wide.size() - 2);  // the terminating zero unit
    if (big_endian)
        for (std::size_t i = 0; i + 1 < wide.size(); i += 2)
            std::swap(wide[i], wide[i + 1]);
    return (big_endian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) + wide;
}

class HtmlCharset : public testing::TestWithParam<CharsetCase> {};

TEST_P(HtmlCharset, DecodesTheText) {
    const documents::Read read = documents::read_html(GetParam().bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(seen(read), (std::vector<Seen>{{kCited, "第1段"}}));
}

// Without a <meta> or mark, UTF-8 is told from GBK by the bytes. One case names GB2312 through
// http-equiv, and the marked cases need no guessing.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlCharset,
    testing::Values(CharsetCase{"Utf8Sniffed", "<p>" + kCited + "</p>"},
                    CharsetCase{"GbkSniffed", text::utf8_to_gbk("<p>" + kCited + "</p>")},
                    CharsetCase{
                        "GbkNamedInMeta",
                        text::utf8_to_gbk("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                          "charset=GB2312\"><p>" +
                                          kCited + "</p>")},
                    CharsetCase{"Utf8Bom", "\xEF\xBB\xBF<p>" + kCited + "</p>"},
                    CharsetCase{"Utf16LittleEndian", utf16("<p>" + kCited + "</p>", false)},
                    CharsetCase{"Utf16BigEndian", utf16("<p>" + kCited + "</p>", true)}),
    [](const auto& info) { return std::string(info.param.name); });

// GBK text that happens to be valid UTF-8 ("施水" is) is read as the page says.
TEST(HtmlCharset, MetaOverridesTheGuess) {
    // The <meta> decides here because the bytes fit GBK; in GbkMetaOverUtf8 they do not fit it,
    // and the bytes win.
    const std::string page = text::utf8_to_gbk("<meta charset=\"gbk\"><p>施水</p>");
    const documents::Read read = documents::read_html(page);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(seen(read), (std::vector<Seen>{{"施水", "第1段"}}));
}

// Builds Big5 bytes from UTF-8 with text::Iconv, the target charset named first. Room for twice
// the input size is given, and the callback appends nothing and returns 1.
std::string big5(const std::string& utf8) {
    std::string out;
    text::Iconv("BIG5", "UTF-8")
        .append(utf8, out, utf8.size() * 2,
                [](std::string_view, std::string&) { return std::size_t{1}; });
    return out;
}

// expected is the passage in UTF-8; unreadable says whether the passage must be flagged.
struct WrongCharsetCase {
    const char* name;
    std::string bytes;
    const char* expected;  // the passage, UTF-8
    bool unreadable;
};

class HtmlWrongCharset : public testing::TestWithParam<WrongCharsetCase> {};

// The page's bytes say what they are when its <meta> does not: full-width
// numbers come through, and what no charset reads is marked, never lost.
TEST_P(HtmlWrongCharset, ReadsTheBytesAsTheyAre) {
    const documents::Read read = documents::read_html(GetParam().bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(seen(read), (std::vector<Seen>{{GetParam().expected, "第1段"}}));
    ASSERT_EQ(read.passages.size(), 1u);
    EXPECT_EQ(read.passages[0].unreadable, GetParam().unreadable);
}

const std::string kWide = "编制依据：ＧＢ５００１６－２０１４";

// Each meta-over case decodes cleanly in the charset the meta did not name, and the full-width
// digits survive. Big5 is honoured when named. A stray byte becomes '?' and sets unreadable, with
// or without a gbk <meta>.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlWrongCharset,
    testing::Values(
        WrongCharsetCase{"GbkMetaOverUtf8", "<meta charset=\"gbk\"><p>" + kWide + "</p>",
                         kWide.c_str(), false},
        WrongCharsetCase{"Utf8MetaOverGbk",
                         text::utf8_to_gbk("<meta charset=\"utf-8\"><p>" + kWide + "</p>"),
                         kWide.c_str(), false},
        WrongCharsetCase{"Big5Named",
                         big5("<meta charset=\"big5\"><p>編制依據：ＧＢ５００１６－２０１４</p>"),
                         "編制依據：ＧＢ５００１６－２０１４", false},
        WrongCharsetCase{"StrayByteInUtf8", "<p>编制依据\x81：ＧＢ５００１６－２０１４</p>",
                         "编制依据?：ＧＢ５００１６－２０１４", true},
        WrongCharsetCase{"StrayByteInUtf8UnderGbkMeta",
                         "<meta charset=\"gbk\"><p>编制依据：ＧＢ５００１６\x81２０１４</p>",
                         "编制依据：ＧＢ５００１６?２０１４", true}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty page and one whose only text sits in a script or a blank paragraph give different
// clauses.
TEST(HtmlErrors, EachBadPageGivesItsClause) {
    EXPECT_EQ(documents::read_html("").error, "空文件");
    EXPECT_EQ(documents::read_html("<html><script>GB 1</script><p> </p></html>").error,
              "里面没有文字");
}

// A parser that built a tree would hold a million open elements here.
TEST(HtmlNesting, DeepNestingCostsNothing) {
    // A million <span> tags are opened and none closed, yet the text after them must still come
    // out as paragraph 1.
    std::string page;
    for (int i = 0; i < 1'000'000; ++i)
        page += "<span>";
    page += "GB 50016-2014";
    const documents::Read read = documents::read_html(page);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(seen(read), (std::vector<Seen>{{"GB 50016-2014", "第1段"}}));
}

}  // namespace
