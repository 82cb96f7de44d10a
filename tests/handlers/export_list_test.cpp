// 导出 writes the format the chosen name says, and refuses a name it cannot honour.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "batch/batch.h"
#include "batch/batch_list.h"
#include "handlers/export_list.h"
#include "handlers/import.h"
#include "text/codepage.h"

namespace {

// A save dialog that always accepts and sets file_name to the path it was built with, so
// export_list runs without a person choosing a name.
class ChosenName final : public stdcheck::SaveDialog {
  public:
    explicit ChosenName(std::string path) : path_(std::move(path)) {}
    bool ask() override {
        file_name = path_;
        return true;
    }

  private:
    std::string path_;
};

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExportList, WritesTheFormatTheNameSays) {
    stdcheck::MemoryList list;
    stdcheck::fill_list(list, {"GB/T50001-2010"});
    const std::string base = ::testing::TempDir() + "export_list_" + std::to_string(::getpid());
    // The chosen extension decides the format, and its case is kept in the written name. No
    // extension gets .xlsx added. An unknown extension is refused. start is the first bytes of
    // each format: a JSON array, a UTF-8 byte order mark, the ZIP signature of an .xlsx, or the
    // TSV header.
    const struct {
        const char* name;
        const char* chosen;   // after the base
        const char* written;  // the file written, after the base; "" for none
        const char* start;    // what it begins with
    } cases[] = {
        {"json", ".json", ".json", "[\n{\"index\": 1"},
        {"csv", ".CSV", ".CSV", "\xEF\xBB\xBF"},
        {"xlsx", ".xlsx", ".xlsx", "PK\x03\x04"},
        {"no_extension", "", ".xlsx", "PK\x03\x04"},
        {"tsv", ".tsv", ".tsv", "序号\t"},
        {"unknown_extension", ".doc", "", ""},
    };
    for (const auto& c : cases) {
        ChosenName dialog(base + c.chosen);
        const stdcheck::ExportOutcome outcome = stdcheck::export_list(dialog, list);
        EXPECT_TRUE(outcome.asked);
        // An empty written name marks a refusal. The error must fit on one line, name the problem,
        // and leave no file at the chosen path.
        if (*c.written == '\0') {
            EXPECT_NE(outcome.error.find("不能导出到"), std::string::npos) << c.name;
            EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << c.name;
            EXPECT_NE(::access((base + c.chosen).c_str(), F_OK), 0) << c.name;
            continue;
        }
        EXPECT_EQ(outcome.error, "") << c.name;
        EXPECT_EQ(outcome.path, base + c.written) << c.name;
        const std::string content = read_all(base + c.written);
        // rfind with position 0 is a starts-with test.
        EXPECT_EQ(content.rfind(c.start, 0), 0u) << c.name << ": " << content.substr(0, 16);
        ::unlink((base + c.written).c_str());
    }
}

// 导出 over the list's own file, by its name or another, would put the
// export's columns in place of the list's: refused, the file as it was.
TEST(ExportList, NeverOverTheListItComesFrom) {
    const std::string base = ::testing::TempDir() + "export_over_" + std::to_string(::getpid());
    const struct {
        const char* name;
        const char* list;  // after the base
        std::string bytes;
        const char* says;
    } cases[] = {
        {"csv_register", ".csv", "序号,标准编号,名称\r\n1,GB/T50001-2010,制图\r\n", "写回原表"},
        {"text_list", ".txt", "GB/T50001-2010\n", "换一个文件名"},
    };
    for (const auto& c : cases) {
        const std::string path = base + c.list;
        std::ofstream(path, std::ios::binary) << c.bytes;
        stdcheck::MemoryList list;
        ASSERT_EQ(stdcheck::import_list_file(path, list).file, path) << c.name;
        const std::string link = base + "_link" + c.list;
        ::unlink(link.c_str());
        ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
        // The list's own path, and a symlink to it under another name, must both be refused. A CSV
        // register's error points to 写回原表, and a text list's error asks for another file name.
        for (const std::string& chosen : {path, link}) {
            ChosenName dialog(chosen);
            const stdcheck::ExportOutcome outcome = stdcheck::export_list(dialog, list, path);
            EXPECT_NE(outcome.error.find(c.says), std::string::npos)
                << c.name << ": " << outcome.error;
            EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << c.name;
            EXPECT_EQ(read_all(path), c.bytes) << c.name;
        }
        ::unlink(link.c_str());
        ::unlink(path.c_str());
    }
}

}  // namespace
