/*
 * Checks documents::read_pdf on PDFs that make_document writes from JSON pages of lines. Each line
 * becomes a passage labelled with its page. A bad file must give one clause and no passages while
 * printing nothing, and stderr_of captures stderr around the read to check this.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "tests/documents/document_support.h"

namespace {

using documents_test::make_document;
using documents_test::Seen;
using documents_test::seen;

// Three lines on page 1 and one on page 2; the lines are labelled by page only.
const char kTwoPages[] = R"({"pages": [
  ["编制依据", "1 《建筑制图标准》GB/T 50104-2010", "2 《房屋建筑制图统一标准》GB/T50001-2017"],
  ["3 《高层建筑混凝土结构技术规程》JGJ 3-2010"]]})";

TEST(Pdf, GivesEachLineWithItsPage) {
    const documents::Read read = documents::read_pdf(make_document("pdf", kTwoPages));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(seen(read), (std::vector<Seen>{
                              {"编制依据", "第1页"},
                              {"1 《建筑制图标准》GB/T 50104-2010", "第1页"},
                              {"2 《房屋建筑制图统一标准》GB/T50001-2017", "第1页"},
                              {"3 《高层建筑混凝土结构技术规程》JGJ 3-2010", "第2页"},
                          }));
}

// What poppler would print about a damaged file, read back from stderr.
std::string stderr_of(const std::function<void()>& action) {
    // stderr is flushed first so output buffered earlier is not captured. It is flushed again
    // after the action so that the action's buffered output reaches the file before fd 2 is
    // restored from the dup. The offset is left at the end, so the size comes from lseek and the
    // bytes from pread at 0.
    std::fflush(stderr);
    char path[] = "/tmp/documents_stderr_XXXXXX";
    const int capture = ::mkstemp(path);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture, STDERR_FILENO);
    action();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string out(static_cast<std::size_t>(::lseek(capture, 0, SEEK_END)), '\0');
    ::pread(capture, out.data(), out.size(), 0);
    ::close(capture);
    ::unlink(path);
    return out;
}

struct BadCase {
    const char* name;
    std::string (*make)();
    const char* error;
};

class PdfErrors : public testing::TestWithParam<BadCase> {};

TEST_P(PdfErrors, GiveTheirClauseQuietly) {
    const std::string bytes = GetParam().make();
    documents::Read read;
    // read lives outside the lambda and is captured by reference, so the result outlasts the
    // capture.
    EXPECT_EQ(stderr_of([&] { read = documents::read_pdf(bytes); }), "");
    EXPECT_EQ(read.error, GetParam().error);
    EXPECT_TRUE(read.passages.empty());
}

// Damaged has a header and one object but no cross-reference table or trailer. NoText has two
// pages without lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, PdfErrors,
    testing::Values(
        BadCase{"Empty", [] { return std::string(); }, "空文件"},
        BadCase{"NotAPdf", [] { return std::string("GB 50016-2014\n"); }, "不是 PDF 文件"},
        BadCase{"Damaged", [] { return std::string("%PDF-1.4\n1 0 obj << /Type /Catalog >>\n"); },
                "PDF 文件已损坏"},
        BadCase{"Password",
                [] {
                    return make_document("pdf",
                                         R"({"password": "secret", "pages": [["GB 50016-2014"]]})");
                },
                "设有密码"},
        BadCase{"NoText", [] { return make_document("pdf", R"({"pages": [[], []]})"); },
                "里面没有文字"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file cut short in transfer: poppler rebuilds what it can or says it is
// damaged; either way the read ends with one or the other, never both.
TEST(PdfTruncated, EndsWithTextOrOneClause) {
    const std::string whole = make_document("pdf", kTwoPages);
    // Keeps a quarter, a half, or all but the last 40 bytes. NE holds only for ok() with passages
    // or an error with none, and << keep names the failing length.
    for (const std::size_t keep : {whole.size() / 4, whole.size() / 2, whole.size() - 40}) {
        documents::Read read;
        EXPECT_EQ(stderr_of([&] { read = documents::read_pdf(whole.substr(0, keep)); }), "");
        EXPECT_NE(read.ok(), read.passages.empty()) << keep;
    }
}

}  // namespace
