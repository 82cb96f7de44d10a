// A design document handed back with a Word comment at each standard it
// cites: the comments, where they are anchored, and everything else kept.
#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "annotate/annotate.h"
#include "documents/documents.h"
#include "tests/annotate/annotate_support.h"
#include "tests/documents/zip_support.h"
#include "text/codepage.h"

namespace {

using annotatetest::ScratchDir;
using documents_test::Entry;
using documents_test::zip_of;

constexpr char kMain[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string body_of(const std::string& body) {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
               "<w:document xmlns:w=\"") +
           kMain + "\"><w:body>" + body + "</w:body></w:document>";
}

std::string run(const std::string& text, const std::string& properties = {}) {
    return "<w:r>" + properties + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// The body every test starts from: one number split over runs (the second
// bold), one cited in prose and again in a table, a bookmark whose id a
// comment must not take.
const std::string kBody =
    "<w:p>" + run("《建筑设计防火规范》") + run("GB 500", "<w:rPr><w:b/></w:rPr>") +
    run("16-2014") + run("。") + "</w:p><w:p><w:bookmarkStart w:id=\"7\" w:name=\"a\"/>" +
    run("制图依据 GB/T 50001-2010。") +
    "<w:bookmarkEnd w:id=\"7\"/></w:p><w:tbl><w:tr><w:tc><w:p>" + run("GB/T 50001-2010") +
    "</w:p></w:tc><w:tc><w:p>" + run("JGJ 3-2010") + "</w:p></w:tc></w:tr></w:tbl>";

const std::string kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+"
    "xml\"/></Types>";
const std::string kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

std::vector<Entry> package(const std::string& body) {
    return {
        {"[Content_Types].xml", kContentTypes},
        {"_rels/.rels", "<Relationships/>"},
        {"word/document.xml", body_of(body)},
        {"word/_rels/document.xml.rels", kDocumentRels},
        {"word/styles.xml", std::string("<w:styles xmlns:w=\"") + kMain + "\"/>"},
        {"docProps/core.xml", "<cp:coreProperties xmlns:cp=\"urn:x\">创建者</cp:coreProperties>"}};
}

// The archive's entries unpacked, by name.
std::map<std::string, std::string> entries_of(const std::string& bytes) {
    std::map<std::string, std::string> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr);
    if (archive == nullptr) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        std::string content(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, content.data(), st.size);
        zip_fclose(f);
        entries[st.name] = std::move(content);
    }
    zip_close(archive);
    zip_error_fini(&error);
    return entries;
}

struct Comment {
    std::string id;
    std::string author;
    std::string text;  // its paragraphs' text, each ending in '\n'
};

std::vector<Comment> comments_in(const std::string& xml) {
    std::vector<Comment> comments;
    const std::regex comment(
        R"re(<w:comment w:id="(\d+)" w:author="([^"]*)"[^>]*>([\s\S]*?)</w:comment>)re");
    const std::regex paragraph(R"(<w:p>([\s\S]*?)</w:p>)");
    const std::regex text(R"re(<w:t[^>]*>([^<]*)</w:t>)re");
    for (std::sregex_iterator c(xml.begin(), xml.end(), comment), end; c != end; ++c) {
        Comment out{(*c)[1], (*c)[2], {}};
        const std::string inner = (*c)[3];
        for (std::sregex_iterator p(inner.begin(), inner.end(), paragraph); p != end; ++p) {
            const std::string words = (*p)[1];
            for (std::sregex_iterator t(words.begin(), words.end(), text); t != end; ++t)
                out.text += (*t)[1];
            out.text += '\n';
        }
        comments.push_back(std::move(out));
    }
    return comments;
}

// The document's passages as the reader gives them: its text.
std::vector<std::string> text_of(const std::string& docx) {
    std::vector<std::string> passages;
    for (const documents::Passage& p : documents::read_docx(docx).passages)
        passages.push_back(text::gbk_to_utf8(p.text) + " @" + p.place);
    return passages;
}

annotate::DocxComments notes(const std::vector<std::pair<std::string, std::string>>& numbers) {
    annotate::DocxComments c;
    for (const auto& [number, status] : numbers)
        c.notes[text::utf8_to_gbk(number)] = {"是否现行：" + status, "查询日期：2026-12-13"};
    c.date = "2026-12-13T01:02:03Z";
    return c;
}

class DocxAnnotate : public ScratchDir {};

TEST_F(DocxAnnotate, CommentsTheFirstCitationAndKeepsEverythingElse) {
    const std::string before = zip_of(package(kBody));
    const std::string out = path("out.docx");
    const annotate::Result r = annotate::annotate_docx(
        before, notes({{"GB 50016-2014", "有新标准"}, {"GB/T 50001-2010", "已废止"}}), out);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "已加 2 条批注");
    const std::string after = read(out);
    std::map<std::string, std::string> was = entries_of(before);
    std::map<std::string, std::string> is = entries_of(after);

    const std::vector<Comment> comments = comments_in(is["word/comments.xml"]);
    ASSERT_EQ(comments.size(), 2u) << is["word/comments.xml"];
    // Ids after the bookmark's, so no annotation shares one.
    EXPECT_EQ(comments[0].id, "8");
    EXPECT_EQ(comments[0].author, "stdcheck");
    EXPECT_EQ(comments[0].text, "是否现行：有新标准\n查询日期：2026-12-13\n");
    EXPECT_EQ(comments[1].text, "是否现行：已废止\n查询日期：2026-12-13\n另见：表1 第1行\n");
    // Around the runs that hold the number, the split one across both.
    const std::string& body = is["word/document.xml"];
    EXPECT_NE(
        body.find("<w:commentRangeStart w:id=\"8\"/>" + run("GB 500", "<w:rPr><w:b/></w:rPr>") +
                  run("16-2014") +
                  "<w:commentRangeEnd w:id=\"8\"/><w:r><w:commentReference w:id=\"8\"/></w:r>" +
                  run("。")),
        std::string::npos)
        << body;
    // On the number alone, its run split around it.
    EXPECT_NE(body.find(run("制图依据 ") + "<w:commentRangeStart w:id=\"9\"/>" +
                        run("GB/T 50001-2010") + "<w:commentRangeEnd w:id=\"9\"/>"),
              std::string::npos)
        << body;
    EXPECT_EQ(text_of(after), text_of(before));
    // Known to the package and to the body.
    EXPECT_NE(is["[Content_Types].xml"].find(
                  "<Override PartName=\"/word/comments.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.comments+xml\"/></Types>"),
              std::string::npos);
    EXPECT_NE(
        is["word/_rels/document.xml.rels"].find("relationships/comments\" Target=\"comments.xml\""),
        std::string::npos);
    for (const char* changed : {"word/document.xml", "word/comments.xml", "[Content_Types].xml",
                                "word/_rels/document.xml.rels"}) {
        was.erase(changed);
        is.erase(changed);
    }
    EXPECT_EQ(is, was);  // every other part byte for byte
}

// The marks go around the number alone: the run that holds it with other
// text is split there, each piece keeping the run's properties and its
// spaces, the text unchanged.
TEST_F(DocxAnnotate, MarksTheNumberAloneSplittingItsRun) {
    const std::string bold = "<w:rPr><w:b/></w:rPr>";
    const std::string start = "<w:commentRangeStart w:id=\"0\"/>";
    const std::string end =
        "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>";
    const auto piece = [&](const std::string& text) {
        return "<w:r>" + bold + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
    };
    const struct {
        const char* name;
        std::string paragraph;  // its runs
        std::string marked;
    } cases[] = {
        {"text_on_both_sides", "<w:r>" + bold + "<w:t>依据 GB 50009-2012 第3章</w:t></w:r>",
         "<w:r>" + bold + "<w:t xml:space=\"preserve\">依据 </w:t></w:r>" + start +
             piece("GB 50009-2012") + end + piece(" 第3章")},
        {"alone_in_its_run", "<w:r>" + bold + "<w:t>GB 50009-2012</w:t></w:r>",
         start + "<w:r>" + bold + "<w:t>GB 50009-2012</w:t></w:r>" + end},
        {"after_a_reference", "<w:r><w:t xml:space=\"preserve\">A&amp;B GB 50009-2012</w:t></w:r>",
         "<w:r><w:t xml:space=\"preserve\">A&amp;B </w:t></w:r>" + start +
             "<w:r><w:t xml:space=\"preserve\">GB 50009-2012</w:t></w:r>" + end},
        {"across_a_hyphen_element",
         "<w:r>" + bold + "<w:t>见 GB 50009</w:t><w:noBreakHyphen/><w:t>2012 规范</w:t></w:r>",
         "<w:r>" + bold + "<w:t xml:space=\"preserve\">见 </w:t></w:r>" + start + "<w:r>" + bold +
             "<w:t xml:space=\"preserve\">GB 50009</w:t><w:noBreakHyphen/><w:t "
             "xml:space=\"preserve\">2012</w:t></w:r>" +
             end + piece(" 规范")},
    };
    for (const auto& c : cases) {
        const std::string before = zip_of(package("<w:p>" + c.paragraph + "</w:p>"));
        const std::string out = path(std::string(c.name) + ".docx");
        const annotate::Result r =
            annotate::annotate_docx(before, notes({{"GB 50009-2012", "有新标准"}}), out);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        const std::string body = entries_of(read(out))["word/document.xml"];
        EXPECT_NE(body.find("<w:p>" + c.marked + "</w:p>"), std::string::npos)
            << c.name << ": " << body;
        EXPECT_EQ(text_of(read(out)), text_of(before)) << c.name;
    }
}

// One standard cited in several forms, in the body, a footnote and a header,
// has one comment, on its first citation in the body, naming the others;
// one cited only in a header, where Word takes no comments, has none and is
// counted; the header and footnotes stay as they were.
TEST_F(DocxAnnotate, OneCommentAStandardWhateverItsFormsAndPlaces) {
    const std::string rels =
        "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"
        "<Relationship Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/footnotes\" "
        "Target=\"footnotes.xml\"/>";
    std::vector<Entry> parts =
        package("<w:p>" + run("依据 GB 50016-2014（2018年版）。") +
                "<w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p><w:p>" +
                run("防火另见 GB50016—2014。") + "</w:p><w:p>" + run("GB 50016-2014") +
                "</w:p><w:sectPr xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships\"><w:headerReference w:type=\"default\" r:id=\"rId5\"/></w:sectPr>");
    parts[3].bytes.insert(parts[3].bytes.find("</Relationships>"), rels);
    const std::string header = std::string("<w:hdr xmlns:w=\"") + kMain + "\"><w:p>" +
                               run("图纸依据 GB 50009-2012") + "</w:p></w:hdr>";
    const std::string footnotes =
        std::string("<w:footnotes xmlns:w=\"") + kMain + "\"><w:footnote w:id=\"1\"><w:p>" +
        run("见 GB 50016—2014 第5章") + "</w:p></w:footnote></w:footnotes>";
    parts.push_back({"word/header1.xml", header});
    parts.push_back({"word/footnotes.xml", footnotes});
    const std::string before = zip_of(parts);
    // Both forms, as rows of a list taken as written, are still one standard.
    annotate::DocxComments forms = notes({{"GB 50016-2014", "有新标准"},
                                          {"GB50016-2014", "有新标准"},
                                          {"GB 50009-2012", "有新标准"}});
    const std::string out = path("forms.docx");
    const annotate::Result r = annotate::annotate_docx(before, forms, out);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message,
              "已加 1 条批注；1 个编号只在页眉、页脚或脚注里，Word 不能在那里加批注，未加批注");
    std::map<std::string, std::string> is = entries_of(read(out));
    const std::vector<Comment> comments = comments_in(is["word/comments.xml"]);
    ASSERT_EQ(comments.size(), 1u) << is["word/comments.xml"];
    EXPECT_EQ(comments[0].text,
              "是否现行：有新标准\n查询日期：2026-12-13\n另见：第2段、第3段、脚注1\n");
    // Its id after the footnote's.
    EXPECT_NE(is["word/document.xml"].find(run("依据 ") + "<w:commentRangeStart w:id=\"2\"/>" +
                                           run("GB 50016-2014") + "<w:commentRangeEnd"),
              std::string::npos)
        << is["word/document.xml"];
    EXPECT_EQ(is["word/header1.xml"], header);
    EXPECT_EQ(is["word/footnotes.xml"], footnotes);
    EXPECT_EQ(text_of(read(out)), text_of(before));
}

// A reviewer's comment stays with its markers; ours are written again, never doubled.
TEST_F(DocxAnnotate, KeepsAReviewersCommentsAndReplacesItsOwn) {
    std::vector<Entry> parts = package(
        "<w:p><w:commentRangeStart w:id=\"3\"/>" + run("JGJ 3-2010 待定") +
        "<w:commentRangeEnd w:id=\"3\"/><w:r><w:commentReference w:id=\"3\"/></w:r></w:p>" + kBody);
    parts.push_back(
        {"word/comments.xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w:comments xmlns:w=\"") + kMain +
             "\"><w:comment w:id=\"3\" w:author=\"张工\"><w:p>" + run("请核对") +
             "</w:p></w:comment></w:comments>"});
    parts[0].bytes.insert(parts[0].bytes.find("</Types>"),
                          "<Override PartName=\"/word/comments.xml\" ContentType=\"application/"
                          "vnd.openxmlformats-officedocument.wordprocessingml.comments+xml\"/>");
    parts[3].bytes.insert(parts[3].bytes.find("</Relationships>"),
                          "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/"
                          "officeDocument/2006/relationships/comments\" Target=\"comments.xml\"/>");
    const std::string before = zip_of(parts);
    const std::string once = path("once.docx");
    ASSERT_TRUE(annotate::annotate_docx(before, notes({{"GB/T 50001-2010", "已废止"}}), once).ok);
    const std::string twice = path("twice.docx");
    const annotate::Result r = annotate::annotate_docx(
        read(once), notes({{"GB/T 50001-2010", "有新标准"}, {"JGJ 3-2010", "有新标准"}}), twice);
    ASSERT_TRUE(r.ok) << r.message;

    std::map<std::string, std::string> is = entries_of(read(twice));
    const std::vector<Comment> comments = comments_in(is["word/comments.xml"]);
    ASSERT_EQ(comments.size(), 3u) << is["word/comments.xml"];
    EXPECT_EQ(comments[0].author, "张工");
    EXPECT_EQ(comments[0].text, "请核对\n");
    EXPECT_EQ(comments[1].text.substr(0, comments[1].text.find('\n')), "是否现行：有新标准");
    const std::string& body = is["word/document.xml"];
    // The first run's comment (id 8) is gone from the body, markers and all.
    EXPECT_EQ(body.find("w:id=\"8\""), std::string::npos) << body;
    EXPECT_NE(body.find("<w:commentRangeStart w:id=\"3\"/>"), std::string::npos);
    EXPECT_NE(body.find("<w:r><w:commentReference w:id=\"3\"/></w:r>"), std::string::npos);
    for (const Comment& c : comments) {
        EXPECT_NE(body.find("<w:commentReference w:id=\"" + c.id + "\"/>"), std::string::npos)
            << c.id;
    }
    EXPECT_EQ(text_of(read(twice)), text_of(before));
    // Both already there: no second relationship or override.
    const std::map<std::string, std::string> was = entries_of(before);
    EXPECT_EQ(is["[Content_Types].xml"], was.at("[Content_Types].xml"));
    EXPECT_EQ(is["word/_rels/document.xml.rels"], was.at("word/_rels/document.xml.rels"));
}

// Ids a document holds past what readers take, or too high to go on from,
// leave ours unique, within 0 to 2^31 - 1 where Word and LibreOffice read them.
TEST_F(DocxAnnotate, CommentIdsStayWithinWhatReadersTake) {
    const struct {
        const char* name;
        const char* id;  // a bookmark's, besides kBody's 7
        std::vector<std::string> ours;
    } cases[] = {
        {"largest_64_bit", "9223372036854775807", {"8", "9"}},
        {"past_64_bits", "99999999999999999999", {"8", "9"}},
        {"negative", "-2", {"8", "9"}},
        {"not_a_number", "x1", {"8", "9"}},
        {"largest_32_bit", "2147483647", {"0", "1"}},
    };
    for (const auto& c : cases) {
        const std::string body = std::string("<w:p><w:bookmarkStart w:id=\"") + c.id +
                                 "\" w:name=\"b\"/>" + run("x") + "<w:bookmarkEnd w:id=\"" + c.id +
                                 "\"/></w:p>" + kBody;
        const std::string out = path(std::string(c.name) + ".docx");
        const annotate::Result r = annotate::annotate_docx(
            zip_of(package(body)),
            notes({{"GB 50016-2014", "有新标准"}, {"GB/T 50001-2010", "已废止"}}), out);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        std::map<std::string, std::string> is = entries_of(read(out));
        std::vector<std::string> ids;
        for (const Comment& comment : comments_in(is["word/comments.xml"])) {
            ids.push_back(comment.id);
            EXPECT_NE(
                is["word/document.xml"].find("<w:commentReference w:id=\"" + comment.id + "\"/>"),
                std::string::npos)
                << c.name;
        }
        EXPECT_EQ(ids, c.ours) << c.name << ": " << is["word/comments.xml"];
    }
}

// A comments relationship is the document's whichever way its mode is
// written; one to outside the package is passed over, ours going before it,
// where LibreOffice, which reads only the first, finds ours.
TEST_F(DocxAnnotate, CommentsRelationshipByItsMode) {
    const std::string kType =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
    const struct {
        const char* name;
        std::string relationship;
        bool has_part;
        std::string written;  // the relationships after the styles' one
    } cases[] = {
        {"internal",
         "<Relationship Id=\"rId9\" Type=\"" + kType +
             "\" Target=\"comments.xml\" TargetMode=\"Internal\"/>",
         true,
         "<Relationship Id=\"rId9\" Type=\"" + kType +
             "\" Target=\"comments.xml\" TargetMode=\"Internal\"/>"},
        {"external",
         "<Relationship Id=\"rId9\" Type=\"" + kType +
             "\" Target=\"http://x.example/c.xml\" TargetMode=\"External\"/>",
         false,
         "<Relationship Id=\"rIdComments1\" Type=\"" + kType +
             "\" Target=\"comments.xml\"/><Relationship Id=\"rId9\" Type=\"" + kType +
             "\" Target=\"http://x.example/c.xml\" TargetMode=\"External\"/>"},
    };
    for (const auto& c : cases) {
        std::vector<Entry> parts = package(kBody);
        parts[3].bytes.insert(parts[3].bytes.find("</Relationships>"), c.relationship);
        if (c.has_part) {
            parts.push_back({"word/comments.xml",
                             std::string("<w:comments xmlns:w=\"") + kMain + "\"></w:comments>"});
        }
        const std::string out = path(std::string(c.name) + ".docx");
        const annotate::Result r =
            annotate::annotate_docx(zip_of(parts), notes({{"GB 50016-2014", "有新标准"}}), out);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        std::map<std::string, std::string> is = entries_of(read(out));
        const std::string& rels = is["word/_rels/document.xml.rels"];
        EXPECT_NE(rels.find("Target=\"styles.xml\"/>" + c.written + "</Relationships>"),
                  std::string::npos)
            << c.name << ": " << rels;
        EXPECT_EQ(comments_in(is["word/comments.xml"]).size(), 1u) << c.name;
    }
}

// Nothing to comment: the document comes back as it was, and a number the
// text does not hold (cited across paragraphs, say) or holds only in an
// equation, whose runs take no comment marks, is counted, not lost.
TEST_F(DocxAnnotate, NothingToCommentLeavesTheDocumentAsItWas) {
    const std::string before =
        zip_of(package(
            kBody + "<w:p><m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "math\"><m:r><m:t>GB 50009-2012</m:t></m:r></m:oMath></w:p>"));
    ASSERT_NE(text_of(before).back().find("GB 50009-2012"), std::string::npos);
    const annotate::Result r =
        annotate::annotate_docx(before, notes({{"GB 50009-2012", "有新标准"}}), path("out.docx"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(r.message.find("1 个编号在正文里找不到"), std::string::npos) << r.message;
    EXPECT_EQ(entries_of(read(path("out.docx"))), entries_of(before));
}

TEST_F(DocxAnnotate, RefusesWhatItCannotMarkAndWritesNothing) {
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"not_a_zip", "PK\x03\x04 damaged", "不是 .docx 文档"},
        {"no_body", zip_of({{"[Content_Types].xml", kContentTypes}}), "缺少 word/document.xml"},
        {"default_namespace",
         zip_of({{"word/document.xml",
                  std::string("<document xmlns=\"") + kMain +
                      "\"><body><p><r><t>GB 50016-2014</t></r></p></body></document>"}}),
         "w: 前缀"},
        {"utf16_body", zip_of({{"word/document.xml", std::string("\xFF\xFE<\0?\0", 6)}}), "UTF-8"},
    };
    for (const auto& c : cases) {
        const std::string out = path(std::string(c.name) + ".docx");
        const annotate::Result checked = annotate::check_docx(c.bytes);
        const annotate::Result r =
            annotate::annotate_docx(c.bytes, notes({{"GB 50016-2014", "有新标准"}}), out);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(checked.ok) << c.name;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.name << ": " << r.message;
        EXPECT_EQ(checked.message, r.message) << c.name;
    }
    EXPECT_TRUE(listing().empty());
}

}  // namespace
