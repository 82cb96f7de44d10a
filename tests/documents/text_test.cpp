/*
 * Checks documents::read_plain_text, which labels passages with their line numbers and skips blank
 * lines. Also checks documents::read_document, which picks a reader by the file name's extension.
 * Long lines are cut on a character boundary and counted, and text past the document cap is
 * refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/documents.h"
#include "documents/limits.h"
#include "tests/documents/document_support.h"
#include "text/codepage.h"

namespace {

using documents_test::Seen;
using documents_test::seen;

const std::vector<Seen> kLines{{"编制依据", "第1行"}, {"GB 50016-2014 建筑设计防火规范", "第3行"}};

struct PlainCase {
    const char* name;
    std::string bytes;
};

class PlainText : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainText, GivesEachLineAtItsNumber) {
    const documents::Read read = documents::read_plain_text(GetParam().bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(seen(read), kLines);
}

// The blank line holds nothing, a space or a tab. The BOM and the CR are dropped, and a trailing
// newline makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainText,
    testing::Values(
        PlainCase{"Utf8", "编制依据\n\nGB 50016-2014 建筑设计防火规范\n"},
        PlainCase{"Utf8BomCrLf", "\xEF\xBB\xBF编制依据\r\n \r\nGB 50016-2014 建筑设计防火规范"},
        PlainCase{"Gbk", text::utf8_to_gbk("编制依据\n\t\nGB 50016-2014 建筑设计防火规范")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainTextErrors, EachBadFileGivesItsClause) {
    EXPECT_EQ(documents::read_plain_text("").error, "空文件");
    EXPECT_EQ(documents::read_plain_text(" \n\r\n\t").error, "里面没有文字");
}

// The extension picks the reader: markup is stripped only from a page.
TEST(ReadDocument, ExtensionPicksTheReader) {
    const std::string page = "<p>GB 1-2000</p>";
    EXPECT_EQ(seen(documents::read_document(page, "dir.v2/a.HTML")),
              (std::vector<Seen>{{"GB 1-2000", "第1段"}}));
    EXPECT_EQ(seen(documents::read_document(page, "a.htm")),
              (std::vector<Seen>{{"GB 1-2000", "第1段"}}));
    EXPECT_EQ(seen(documents::read_document(page, "dir.html/a")),
              (std::vector<Seen>{{page, "第1行"}}));
    EXPECT_EQ(documents::read_document(page, "a.PDF").error, "不是 PDF 文件");
    EXPECT_FALSE(documents::read_document(page, "a.docx").ok());
}

// A passage past the cap is kept cut short on a character boundary and
// counted; the passages after it are whole.
struct LongCase {
    const char* name;
    std::string (*make)(const std::string& line);
    std::string unit;  // UTF-8, repeated to make the long line
};

class LongPassage : public testing::TestWithParam<LongCase> {};

// Passage text is GBK, so it is compared with the line's GBK form. The cut may fall up to 3 bytes
// short of kMaxPassage, the part of a character that did not fit. The round trip through UTF-8
// shows the cut ends on a whole character.
TEST_P(LongPassage, IsCutAndCounted) {
    std::string line;
    while (line.size() < 4 * documents::kMaxPassage)
        line += GetParam().unit;
    const documents::Read read =
        documents::read_plain_text(GetParam().make("GB 1-2000\n" + line + "\nGB 2-2000\n"));
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.passages.size(), 3u);
    EXPECT_EQ(read.cut, 1);
    const text::Text& cut = read.passages[1].text;
    EXPECT_LE(cut.size(), documents::kMaxPassage);
    EXPECT_GT(cut.size(), documents::kMaxPassage - 4);
    // A prefix of the line that ends with a whole character.
    EXPECT_TRUE(cut == text::utf8_to_gbk(line).substr(0, cut.size()));
    EXPECT_TRUE(text::utf8_to_gbk(text::gbk_to_utf8(cut)) == cut);
    EXPECT_EQ(seen(read)[2], (Seen{"GB 2-2000", "第3行"}));
}

std::string as_utf8(const std::string& s) {
    return s;
}
std::string as_gbk(const std::string& s) {
    return text::utf8_to_gbk(s);
}

// "标准" is 6 bytes in UTF-8 and 4 in GBK, so each UTF-8 line shrinks in GBK yet stays past the cap.
// "标a准" mixes one- and two-byte characters, so the cap can fall inside a character.
INSTANTIATE_TEST_SUITE_P(Cases, LongPassage,
                         testing::Values(LongCase{"Ascii", as_utf8, "GB"},
                                         LongCase{"ChineseUtf8", as_utf8, "标准"},
                                         LongCase{"ChineseGbk", as_gbk, "标准"},
                                         LongCase{"MixedUtf8", as_utf8, "标a准"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentText, PastTheCapIsRefused) {
    std::string many;
    const std::string line(1000, 'x');
    // Lines of 1000 'x's are added while the count so far is at most kMaxDocumentText, so the 'x's
    // alone end up past the cap by up to 1000.
    for (std::size_t text = 0; text <= documents::kMaxDocumentText; text += line.size())
        many += line + "\n";
    const documents::Read read = documents::read_plain_text(many);
    EXPECT_EQ(read.error, "文字超过 64 MiB");
    EXPECT_TRUE(read.passages.empty());
}

}  // namespace
