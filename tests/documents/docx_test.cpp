/*
 * Checks documents::read_docx against Word files built in two ways. make_document has python-docx
 * write realistic files, and docx_of and zip_of hand-assemble XML that a writer would not produce.
 * Each read is compared through seen, which turns the GBK passages into UTF-8 and pairs each with
 * its place. Body paragraphs are numbered apart from table rows, and notes, headers and footers
 * come after the body. Each bad input must give exactly one error clause and no passages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/documents.h"
#include "documents/limits.h"
#include "tests/documents/document_support.h"
#include "tests/documents/zip_support.h"

namespace {

using documents_test::docx_of;
using documents_test::make_document;
using documents_test::paragraph;
using documents_test::Seen;
using documents_test::seen;

// As Word writers produce it: python-docx's document, with an empty
// paragraph that takes no number.
TEST(Docx, ParagraphsAndTableRowsInOrder) {
    // The empty paragraph gives no passage and takes no number, so the next paragraph is 2. Tables
    // have their own count, so "2 工程概况" after the first table is still paragraph 3. The cells of a
    // row are joined by single spaces, and the empty last cell of row 3 leaves no trailing space.
    const std::string docx = make_document("docx", R"({"blocks": [
        {"p": "1 编制依据"},
        {"p": ""},
        {"p": "《建筑设计防火规范》GB 50016-2014"},
        {"table": [["序号", "标准编号", "名称"], ["1", "GB/T 50001-2017", "房屋建筑制图统一标准"],
                   ["2", "JGJ 3-2010", ""]]},
        {"p": "2 工程概况"},
        {"table": [["GB 50009-2012"]]}]})");
    const documents::Read read = documents::read_docx(docx);
    // ASSERT rather than EXPECT, so a failed read stops here and shows its error instead of a long
    // mismatch of passages.
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(seen(read), (std::vector<Seen>{
                              {"1 编制依据", "第1段"},
                              {"《建筑设计防火规范》GB 50016-2014", "第2段"},
                              {"序号 标准编号 名称", "表1 第1行"},
                              {"1 GB/T 50001-2017 房屋建筑制图统一标准", "表1 第2行"},
                              {"2 JGJ 3-2010", "表1 第3行"},
                              {"2 工程概况", "第3段"},
                              {"GB 50009-2012", "表2 第1行"},
                          }));
}

// One hand-written body. name becomes the test's suffix, docx_of wraps body inside w:body, and
// expected lists the UTF-8 passages with their places.
struct BodyCase {
    const char* name;
    std::string body;
    std::vector<Seen> expected;
};

class DocxBody : public testing::TestWithParam<BodyCase> {};

TEST_P(DocxBody, GivesTheTextAWriterSees) {
    const documents::Read read = documents::read_docx(docx_of(GetParam().body));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(seen(read), GetParam().expected);
}

// Runs in one paragraph join with no gap, while w:tab and w:br each become one space, which gives
// "GB/T 50001-2017 JGJ 3". Deleted text and field code are dropped, but inserted text stays. A
// text box present in both the Choice and its Fallback is read once, inline in its paragraph.
// Paragraphs inside a content control are numbered like any other. A nested table's cells join the
// outer row, and "后" is still paragraph 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocxBody,
    testing::Values(BodyCase{"RunsJoinTabsAndBreaksSpace",
                             "<w:p><w:r><w:t>GB/T</w:t></w:r><w:r><w:tab/><w:t>50001</w:t></w:r>"
                             "<w:r><w:t>-2017</w:t><w:br/><w:t>JGJ 3</w:t></w:r></w:p>",
                             {{"GB/T 50001-2017 JGJ 3", "第1段"}}},
                    BodyCase{"DeletedTextAndFieldCodesLeftOut",
                             "<w:p><w:del><w:r><w:delText>GB 1-2000</w:delText></w:r></w:del>"
                             "<w:r><w:instrText> HYPERLINK \"x\" </w:instrText></w:r>"
                             "<w:ins><w:r><w:t>GB 2-2000</w:t></w:r></w:ins></w:p>",
                             {{"GB 2-2000", "第1段"}}},
                    BodyCase{"TextBoxReadOnce",
                             "<w:p><w:r><w:t>前</w:t></w:r><w:r><mc:AlternateContent><mc:Choice>"
                             "<w:txbxContent>" +
                                 paragraph("GB 3-2000") +
                                 "</w:txbxContent></mc:Choice><mc:Fallback><w:txbxContent>" +
                                 paragraph("GB 3-2000") + "</w:txbxContent></mc:Fallback>" +
                                 "</mc:AlternateContent></w:r><w:r><w:t>后</w:t></w:r></w:p>" +
                                 paragraph("下一段"),
                             {{"前 GB 3-2000 后", "第1段"}, {"下一段", "第2段"}}},
                    BodyCase{"ContentControlsKeepTheirParagraphs",
                             "<w:sdt><w:sdtContent>" + paragraph("目录") + paragraph("GB 4-2000") +
                                 "</w:sdtContent></w:sdt>" + paragraph("正文"),
                             {{"目录", "第1段"}, {"GB 4-2000", "第2段"}, {"正文", "第3段"}}},
                    BodyCase{"CellParagraphsAndNestedTablesJoinTheRow",
                             "<w:tbl><w:tr><w:tc>" + paragraph("1") + paragraph("GB 5") +
                                 "</w:tc><w:tc><w:tbl><w:tr><w:tc>" + paragraph("内") +
                                 "</w:tc></w:tr><w:tr><w:tc>" + paragraph("表") +
                                 "</w:tc></w:tr></w:tbl></w:tc></w:tr><w:tr><w:tc>" +
                                 paragraph("2") + "</w:tc></w:tr></w:tbl>" + paragraph("后"),
                             {{"1 GB 5 内 表", "表1 第1行"}, {"2", "表1 第2行"}, {"后", "第1段"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The body first, then the notes, each placed by the number it shows (the
// order the body refers to them in), then the headers and footers the
// sections use, each part once; a note the body never refers to (a
// separator) and a part no section uses are left out.
TEST(Docx, NotesHeadersAndFootersAfterTheBody) {
    // w names the WordprocessingML elements; r serves both the relationship ids in section
    // properties and the relationship types.
    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const auto part = [&](const std::string& root, const std::string& inner) {
        return "<w:" + root + " xmlns:w=\"" + w + "\">" + inner + "</w:" + root + ">";
    };
    const auto rel = [&](const std::string& id, const std::string& type,
                         const std::string& target) {
        return "<Relationship Id=\"" + id + "\" Type=\"" + r + "/" + type + "\" Target=\"" +
               target + "\"/>";
    };
    // One set of section properties, placed both in a paragraph's pPr and at the end of the body.
    // Both copies name the same three parts, and the expectation lists each part once. rId4 is in
    // the relationships, but no section names it, so GB 7-2000 is left out.
    const std::string section = "<w:sectPr xmlns:r=\"" + r +
                                "\"><w:headerReference w:type=\"default\" r:id=\"rId1\"/>"
                                "<w:headerReference w:type=\"first\" r:id=\"rId2\"/>"
                                "<w:footerReference w:type=\"default\" r:id=\"rId3\"/></w:sectPr>";
    // The body refers to footnote 5, then footnote 2, then endnote 1. Labels follow that order, so
    // note 5 is labelled footnote 1 and note 2 footnote 2, yet the passages come out with note 2
    // first. Both paragraphs of note 5 carry its label. The separator note 0 and the unreferenced
    // note 9 give nothing. Text in a header's table takes the header's label, not a row label, and
    // the single footer's label has no number.
    const std::string docx = documents_test::zip_of({
        {"word/document.xml",
         part("document", "<w:body>" + paragraph("正文 GB 1-2000") +
                              "<w:p><w:r><w:t>注</w:t><w:footnoteReference w:id=\"5\"/>"
                              "<w:footnoteReference w:id=\"2\"/><w:endnoteReference "
                              "w:id=\"1\"/></w:r><w:pPr>" +
                              section + "</w:pPr></w:p>" + section + "</w:body>")},
        {"word/_rels/document.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
             rel("rId1", "header", "header1.xml") + rel("rId2", "header", "header2.xml") +
             rel("rId3", "footer", "footer1.xml") + rel("rId4", "header", "unused.xml") +
             rel("rId5", "footnotes", "footnotes.xml") + rel("rId6", "endnotes", "endnotes.xml") +
             "</Relationships>"},
        {"word/footnotes.xml",
         part("footnotes", "<w:footnote w:type=\"separator\" w:id=\"0\">" + paragraph("—") +
                               "</w:footnote>"
                               "<w:footnote w:id=\"2\">" +
                               paragraph("GB 2-2000") +
                               "</w:footnote>"
                               "<w:footnote w:id=\"5\">" +
                               paragraph("GB 5-2000") + paragraph("续") +
                               "</w:footnote><w:footnote w:id=\"9\">" + paragraph("GB 9-2000") +
                               "</w:footnote>")},
        {"word/endnotes.xml",
         part("endnotes", "<w:endnote w:id=\"1\">" + paragraph("GB 11-2000") + "</w:endnote>")},
        {"word/header1.xml",
         part("hdr", paragraph("GB 3-2000") + "<w:tbl><w:tr><w:tc>" + paragraph("表内 GB 4-2000") +
                         "</w:tc></w:tr></w:tbl>")},
        {"word/header2.xml", part("hdr", paragraph("首页"))},
        {"word/footer1.xml", part("ftr", paragraph("GB 6-2000"))},
        {"word/unused.xml", part("hdr", paragraph("GB 7-2000"))},
    });
    const documents::Read read = documents::read_docx(docx);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(seen(read), (std::vector<Seen>{
                              {"正文 GB 1-2000", "第1段"},
                              {"注", "第2段"},
                              {"GB 2-2000", "脚注2"},
                              {"GB 5-2000", "脚注1"},
                              {"续", "脚注1"},
                              {"GB 11-2000", "尾注1"},
                              {"GB 3-2000", "页眉1"},
                              {"表内 GB 4-2000", "页眉1"},
                              {"首页", "页眉2"},
                              {"GB 6-2000", "页脚"},
                          }));
}

// make is a function pointer, so a large input such as the million-deep nesting or the zip bomb is
// built only when its own case runs. error is the exact clause expected.
struct BadCase {
    const char* name;
    std::string (*make)();
    const char* error;
};

class DocxErrors : public testing::TestWithParam<BadCase> {};

// A refused document gives its clause and keeps none of the passages it may have read before the
// fault.
TEST_P(DocxErrors, GiveTheirClause) {
    const documents::Read read = documents::read_docx(GetParam().make());
    EXPECT_EQ(read.error, GetParam().error);
    EXPECT_TRUE(read.passages.empty());
}

// Opens depth w:sdt elements and closes none, so the reader must stop on depth before it reaches
// the unclosed end.
std::string nested(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<w:sdt>";
    return xml;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocxErrors,
    testing::Values(
        BadCase{"Empty", [] { return std::string(); }, "空文件"},
        BadCase{"CompoundFile",
                [] {
                    // Eight leading bytes padded with 504 zeros make a 512-byte input. The clause
                    // expected names a password or a Word 97-2003 .doc.
                    return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                           std::string(504, '\0');
                },
                "设有密码，或是 Word 97-2003 的 .doc 文档"},
        BadCase{"NotAZip", [] { return std::string("GB 50016-2014"); }, "不是 .docx 文档"},
        BadCase{"NoBody",
                [] {
                    // A valid zip with no word/document.xml gets the not-a-.docx clause plus the
                    // name of the missing part.
                    return documents_test::zip_of({{"xl/workbook.xml", "<workbook/>"}});
                },
                "不是 .docx 文档（缺少 word/document.xml）"},
        BadCase{"EncryptedEntry", [] { return docx_of(paragraph("GB 1"), "secret"); }, "设有密码"},
        BadCase{"BrokenXml", [] { return docx_of("<w:p><w:r><w:t>GB 1</w:r></w:p>"); },
                "word/document.xml 已损坏：第 2 行 XML 格式有误"},
        BadCase{"EntityExpansion",
                [] {
                    // The DOCTYPE itself is refused, so the entity that would expand &b; into four
                    // copies of the ten-letter &a;, forty letters, is never expanded.
                    return documents_test::zip_of(
                        {{"word/document.xml",
                          "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                          "<d><p><t>&b;</t></p></d>"}});
                },
                "含文档类型声明（DOCTYPE）"},
        BadCase{"DeepNesting", [] { return docx_of(nested(1'000'000)); }, "元素嵌套超过 256 层"},
        BadCase{"TooManyEntries",
                [] {
                    // The document part plus 10,000 name-only entries make 10,001 entries, one
                    // past the count in the clause.
                    std::string json =
                        R"({"entries": [{"name": "word/document.xml", "text": "<d/>"})";
                    for (int i = 0; i < 10'000; ++i)
                        json += R"(, {"name": "e)" + std::to_string(i) + "\"}";
                    return make_document("zip", json + "]}");
                },
                "压缩包里的条目超过 10000 个"},
        BadCase{"ZipBomb",
                [] {
                    // 300 MiB of one paragraph's spaces, deflated to well under 1 MiB.
                    return make_document(
                        "zip", R"({"entries": [{"name": "word/document.xml", "prefix": "<d><p><t>",
                                   "text": "          ", "repeat": 31457280}]})");
                },
                "解压后超过 256 MiB"},
        BadCase{"NoText", [] { return docx_of("<w:p/><w:p><w:r><w:t> </w:t></w:r></w:p>"); },
                "里面没有文字"},
        // A header is read as the body is: broken, it is no document.
        BadCase{"BrokenHeader",
                [] {
                    return documents_test::zip_of(
                        {{"word/document.xml",
                          "<d xmlns:r=\"urn:r\"><body><p><r><t>GB 1</t></r></p><sectPr>"
                          "<headerReference r:id=\"h\"/></sectPr></body></d>"},
                         {"word/_rels/document.xml.rels",
                          "<Relationships><Relationship Id=\"h\" Type=\"x/header\" "
                          "Target=\"header1.xml\"/></Relationships>"},
                         {"word/header1.xml", "<hdr><p><r><t>GB 2</t></p></hdr>"}});
                },
                "word/header1.xml 已损坏：第 1 行 XML 格式有误"}),
    [](const auto& info) { return std::string(info.param.name); });

// A paragraph past the cap is cut and counted; the one after it is whole.
TEST(DocxLongParagraph, IsCutAndCounted) {
    // 'x' is one byte per character, so the cut passage is exactly kMaxPassage bytes. The cut
    // counter is 1, and the next paragraph keeps number 2.
    const std::string long_text(4 * documents::kMaxPassage, 'x');
    const documents::Read read =
        documents::read_docx(docx_of(paragraph(long_text) + paragraph("GB 50016-2014")));
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.passages.size(), 2u);
    EXPECT_EQ(read.passages[0].text.size(), documents::kMaxPassage);
    EXPECT_EQ(read.cut, 1);
    EXPECT_EQ(seen(read)[1], (Seen{"GB 50016-2014", "第2段"}));
}

// Bytes spoilt inside the deflated body: the reader names the part, never
// passes on the text it had before the fault.
TEST(DocxDamaged, InsideTheBodyNamesThePart) {
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += paragraph("GB " + std::to_string(50000 + i) + "-2014");
    std::string docx = docx_of(body);
    // The first occurrence of the name is in the entry's local header. Starting 40 bytes from it,
    // 16 bytes are inverted with ~. The read must then fail under the name word/document.xml and
    // keep none of the 200 paragraphs.
    const std::size_t data = docx.find("word/document.xml") + 40;
    for (std::size_t i = data; i < data + 16; ++i)
        docx[i] = static_cast<char>(~docx[i]);
    const documents::Read read = documents::read_docx(docx);
    EXPECT_TRUE(read.error.starts_with("word/document.xml 已损坏：")) << read.error;
    EXPECT_TRUE(read.passages.empty());
}

}  // namespace
