// Reading a list file from the file system: the kind by extension, streams
// read once, and every way a file can fail to be a list, each in one line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "files/files.h"
#include "lists/list_file.h"
#include "lists/listed_numbers.h"
#include "tests/documents/zip_support.h"
#include "tests/lists/list_fixtures.h"

namespace {

using stdcheck::FileError;

// A file name to write the same bytes under, and the numbers read_list_file must find when it
// picks its reader from that name.
struct KindCase {
    const char* name;
    const char* file_name;
    std::vector<std::string> numbers;
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class ListFileKind : public ::testing::TestWithParam<KindCase> {
  protected:
    listtest::TempDir dir_;
};

// One content, read as each kind its name calls for.
TEST_P(ListFileKind, FollowsTheExtension) {
    // The bytes hold a title in column 2, a quoted tab and CRLF line ends, so each reader gives a
    // different result.
    const std::string path = dir_.write(GetParam().file_name, "x,标准编号\r\ny,\"GB\t1\"\r\n");
    const stdcheck::ListRead read = stdcheck::read_list_file(path);
    ASSERT_TRUE(read.ok()) << stdcheck::describe(read, path);
    EXPECT_EQ(read.numbers(), GetParam().numbers);
}

// csv and csv_upper_case read the quoted GB\t1 under the title, so the extension is matched
// without regard to case. The text reader keeps each whole line, converted to GBK, splitting at
// neither comma nor tab. In dot_in_folder_only only the file name's own extension counts, so
// a.csv.d/list is read as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileKind,
    ::testing::Values(
        KindCase{"csv", "list.csv", {"GB\t1"}}, KindCase{"csv_upper_case", "LIST.CSV", {"GB\t1"}},
        // One column: its first cell names the number and is the header.
        KindCase{"tsv", "list.Tsv", {"y,\"GB"}},
        KindCase{"text", "list.txt", {"x," + listtest::gbk("标准编号"), "y,\"GB\t1\""}},
        KindCase{"no_extension", "list", {"x," + listtest::gbk("标准编号"), "y,\"GB\t1\""}},
        KindCase{"dot_in_folder_only",
                 "a.csv.d/list",
                 {"x," + listtest::gbk("标准编号"), "y,\"GB\t1\""}}),
    [](const auto& info) { return std::string(info.param.name); });

class ListFile : public ::testing::Test {
  protected:
    listtest::TempDir dir_;
};

// A zero-byte file is a successful read with no entries, not an error.
TEST_F(ListFile, EmptyFileIsAnEmptyList) {
    const stdcheck::ListRead read = stdcheck::read_list_file(dir_.write("empty.txt", ""));
    EXPECT_TRUE(read.ok());
    EXPECT_TRUE(read.entries.empty());
}

// book.XLSX shows an upper-case extension still picks the workbook reader; text.xlsx shows text
// under a workbook name is refused as kNotASpreadsheet rather than read as text.
TEST_F(ListFile, XlsxByExtension) {
    const std::string bytes = listtest::python_file(dir_, "book.XLSX", R"PY(
import openpyxl
wb = openpyxl.Workbook()
wb.active.append(['GB 1'])
wb.save(out)
)PY");
    // An empty result means the Python script failed, which python_file has already recorded; stop
    // before reading.
    ASSERT_FALSE(bytes.empty());
    const stdcheck::ListRead read = stdcheck::read_list_file(dir_.path("book.XLSX"));
    ASSERT_TRUE(read.ok()) << read.detail;
    EXPECT_EQ(read.numbers(), std::vector<std::string>{"GB 1"});
    const stdcheck::ListRead text = stdcheck::read_list_file(dir_.write("text.xlsx", "GB 1\r\n"));
    EXPECT_EQ(text.error, FileError::kNotASpreadsheet);
}

TEST_F(ListFile, FolderMissingAndTooLarge) {
    // path("") is the temporary folder itself, with a trailing slash.
    EXPECT_EQ(stdcheck::read_list_file(dir_.path("")).error, FileError::kIsDirectory);

    const stdcheck::ListRead missing = stdcheck::read_list_file(dir_.path("missing.txt"));
    EXPECT_EQ(missing.error, FileError::kUnreadable);
    EXPECT_EQ(missing.detail, "没有这个文件或文件夹");

    // Sparse: one byte over the cap, with no disk behind it.
    const std::string big = dir_.write("big.txt", "");
    // Extending the file to kMaxReadFile + 1 bytes puts it one byte over the read cap without
    // writing that much data.
    ASSERT_EQ(::truncate(big.c_str(), stdcheck::kMaxReadFile + 1), 0);
    EXPECT_EQ(stdcheck::read_list_file(big).error, FileError::kTooLarge);
}

// Each cap counts what it names and says which it is: a document's prose is
// no number, and one line can hold many numbers.
TEST_F(ListFile, CapsCountWhatTheyName) {
    // kMaxListNumbers paragraphs of prose with one numbered paragraph after them: the read
    // succeeds and exactly one number is listed.
    std::string prose;
    for (std::size_t i = 0; i < stdcheck::kMaxListNumbers; ++i)
        prose += "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
    // Two numbers a line: more numbers than the cap, on fewer lines than theirs.
    std::string crowded;
    // The <= runs kMaxListNumbers / 2 + 1 lines; with the cap of 1,000,000 that the expected
    // message names, that is 500,001 lines holding 1,000,002 numbers.
    for (std::size_t line = 0; line <= stdcheck::kMaxListNumbers / 2; ++line)
        crowded += "GB 1-2000；GB 2-2000\n";
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        std::size_t numbers;  // listed; 0 when refused
        const char* says;     // the one line of a refusal
    } cases[] = {
        {"one_number_among_a_million_paragraphs", "design.docx",
         documents_test::docx_of(prose + documents_test::paragraph("依据 GB 50016-2014")), 1, ""},
        {"two_numbers_a_line_on_half_a_million_lines", "crowded.txt", crowded, 0,
         "标准编号超过 1,000,000 个"},
    };
    for (const auto& c : cases) {
        const std::string path = dir_.write(c.file, c.bytes);
        const stdcheck::ListRead read = stdcheck::read_list_file(path);
        // Both reads succeed; the number cap is applied afterwards by listed_numbers, which
        // reports it through too_many rather than read.error.
        ASSERT_TRUE(read.ok()) << c.name << ": " << stdcheck::describe(read, path);
        const stdcheck::ListedNumbers listed = stdcheck::listed_numbers(read, false);
        EXPECT_EQ(listed.rows.size(), c.numbers) << c.name;
        EXPECT_EQ(listed.too_many, c.numbers == 0) << c.name;
        // describe_too_many gives an empty string under the cap and one full refusal line, path
        // included, over it.
        EXPECT_EQ(stdcheck::describe_too_many(listed, path),
                  c.numbers == 0 ? "无法读取 " + path + "：" + c.says : "")
            << c.name;
    }
}

TEST_F(ListFile, WithoutReadPermission) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file, so no permission can be denied";
    const std::string path = dir_.write("secret.txt", "GB 1\n");
    // Mode 0 clears every permission bit, so the open fails for a non-root user; the expected
    // detail is the system's message for that error.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const stdcheck::ListRead read = stdcheck::read_list_file(path);
    EXPECT_EQ(read.error, FileError::kUnreadable);
    EXPECT_EQ(read.detail, "Permission denied");
}

// Writes `bytes` into the FIFO at `path` from another thread; a reader that
// opened the FIFO twice, or never, would leave the writer blocked.
std::thread write_fifo(const std::string& path, std::string bytes) {
    // The writer's open blocks until a reader opens the FIFO; the path is copied and the bytes
    // moved into the thread so it owns both.
    return std::thread([path, bytes = std::move(bytes)] {
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0) return;
        // write may accept only part of the buffer, so the loop sends the rest; an error or a zero
        // return stops it.
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
}

TEST_F(ListFile, FifoReadOnceAsAStream) {
    const std::string path = dir_.path("list.csv");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The name list.csv makes the FIFO's bytes read as CSV, with 标准编号 as the title row.
    std::thread writer = write_fifo(path, "标准编号\nGB 1\nGB 2\n");
    const stdcheck::ListRead read = stdcheck::read_list_file(path);
    // Joined only after the read, since the writer finishes only once a reader has opened the FIFO
    // and taken its bytes.
    writer.join();
    ASSERT_TRUE(read.ok()) << read.detail;
    EXPECT_EQ(read.numbers(), (std::vector<std::string>{"GB 1", "GB 2"}));
}

TEST_F(ListFile, StreamPastTheCapStopsAtIt) {
    // The FIFO has no size to check beforehand, so the reader must count what it reads.
    const std::string path = dir_.path("endless");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ::signal(SIGPIPE, SIG_IGN);
    // Writes until the reader goes away, so the reader must stop on its own.
    std::thread writer([path] {
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string chunk(1 << 20, 'G');
        // With SIGPIPE ignored above, a write after the reader closes fails instead of ending the
        // process, so this loop ends and the join returns.
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd);
    });
    const stdcheck::ListRead read = stdcheck::read_list_file(path);
    writer.join();
    // A stream that passes the cap is refused as kTooLarge, the same error as a file whose size is
    // over it.
    EXPECT_EQ(read.error, FileError::kTooLarge);
}

TEST_F(ListFile, DashIsStandardInput) {
    const std::string path = dir_.write("in.csv", "GB 1\r\nGB 2");
    // Standard input is saved, replaced by the file, and put back right after the read, before any
    // ASSERT can end the test early.
    const int saved = ::dup(STDIN_FILENO);
    const int in = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    ::dup2(in, STDIN_FILENO);
    ::close(in);
    // "-" names standard input; each line alone is a number, so both lines are listed.
    const stdcheck::ListRead read = stdcheck::read_list_file("-");
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    ASSERT_TRUE(read.ok()) << read.detail;
    EXPECT_EQ(read.numbers(), (std::vector<std::string>{"GB 1", "GB 2"}));
}

// An error kind with its detail, a path, and the one line describe must build from them.
struct DescribeCase {
    const char* name;
    FileError error;
    const char* detail;
    const char* path;
    const char* line;
    friend void PrintTo(const DescribeCase& c, std::ostream* os) { *os << c.name; }
};

class Describe : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(Describe, OneLine) {
    // A ListRead built by hand: describe works from error and detail alone, with no file read.
    stdcheck::ListRead read;
    read.error = GetParam().error;
    read.detail = GetParam().detail;
    EXPECT_EQ(stdcheck::describe(read, GetParam().path), GetParam().line);
}

// kNone gives an empty line. Without a detail each kind has fixed words; a detail replaces them
// for kTooLarge and kBadCsv, is appended for kUnreadable, and goes in parentheses for
// kNotASpreadsheet and kNotText. "-" is shown as 标准输入. Control bytes in a path become \x and two
// upper-case hex digits, as the newline's \x0A shows, while printable characters such as [2J stay
// as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, Describe,
    ::testing::Values(
        DescribeCase{"ok", FileError::kNone, "", "a.txt", ""},
        DescribeCase{"unreadable", FileError::kUnreadable, "没有权限", "a.txt",
                     "无法读取 a.txt：没有权限"},
        DescribeCase{"folder", FileError::kIsDirectory, "", "lists",
                     "无法读取 lists：这是文件夹，不是文件"},
        DescribeCase{"too_large", FileError::kTooLarge, "", "big.txt",
                     "无法读取 big.txt：超过 256 MiB"},
        DescribeCase{"bomb", FileError::kTooLarge, "解压后超过 256 MiB", "b.xlsx",
                     "无法读取 b.xlsx：解压后超过 256 MiB"},
        DescribeCase{"not_a_spreadsheet", FileError::kNotASpreadsheet, "", "numbers.xlsx",
                     "无法读取 numbers.xlsx：不是可读的表格（文件损坏、不完整或已加密）"},
        DescribeCase{"encrypted", FileError::kNotASpreadsheet, "已加密", "n.xlsx",
                     "无法读取 n.xlsx：不是可读的表格（已加密）"},
        DescribeCase{"too_many_numbers", FileError::kTooManyNumbers, "", "full.txt",
                     "无法读取 full.txt：标准编号超过 1,000,000 个"},
        DescribeCase{"too_many_cells", FileError::kTooManyEntries, "超过 1,000,000 个编号列单元格",
                     "full.xlsx", "无法读取 full.xlsx：超过 1,000,000 个编号列单元格"},
        DescribeCase{"bad_csv", FileError::kBadCsv, "第 3 行开始的引号没有闭合", "a.csv",
                     "无法读取 a.csv：第 3 行开始的引号没有闭合"},
        DescribeCase{"not_text", FileError::kNotText, "第 2 行有零字节", "a.txt",
                     "无法读取 a.txt：不是文本清单（第 2 行有零字节）"},
        DescribeCase{"standard_input", FileError::kNotText, "第 1 行有零字节", "-",
                     "无法读取 标准输入：不是文本清单（第 1 行有零字节）"},
        DescribeCase{"control_characters_in_path", FileError::kIsDirectory, "", "a\nb\x1B[2J",
                     "无法读取 a\\x0Ab\\x1B[2J：这是文件夹，不是文件"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
