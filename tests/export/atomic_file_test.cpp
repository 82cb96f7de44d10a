// Writing files atomically: a failure says why in one line and leaves the
// folder as it was; a success replaces the target whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "export/export.h"
#include "files/atomic_file.h"
#include "tests/support/export_support.h"

namespace {

using exporttest::ScratchDir;
using stdcheck::ExportFormat;

using stdcheck::format_name;

// Every failure case below runs once per format in this list, so each writer's error path meets
// the same obstacles.
constexpr ExportFormat kFormats[] = {ExportFormat::kXlsx, ExportFormat::kCsv, ExportFormat::kJson,
                                     ExportFormat::kTsv};

// Only the index, number, status and URL cells are filled; the other columns stay empty, which is
// enough for each format to produce a full file.
std::vector<stdcheck::Row> some_rows() {
    exporttest::Shown shown{};
    shown[stdcheck::kExportIndex] = "1";
    shown[stdcheck::kExportNumber] = "GB/T50001-2010";
    shown[stdcheck::kExportStatus] = "现行";
    shown[stdcheck::kExportUrl] = "http://h/?q=1";
    return {exporttest::make_row(shown)};
}

// Written into the target before an export so that a failed export can be shown to leave the file
// byte for byte as it was.
const std::string kOldContent = "the file as it was";

// One way an export can fail: a label for the trace, a setup step run inside a fresh ScratchDir,
// and the exact text expected after the full-width colon of the message.
struct FailureCase {
    const char* name;
    // Prepares the folder; returns the path to export to.
    std::function<std::string(const ScratchDir&)> prepare;
    std::string reason;  // the end of the line
};

// Exports to the case's path in every format: the line names the path and
// the reason, no temporary file stays behind, and a file that was there is
// as it was.
void expect_failure(const FailureCase& c) {
    // A fresh ScratchDir for each format keeps a leftover from one format from hiding or causing a
    // failure in the next.
    for (const ExportFormat format : kFormats) {
        SCOPED_TRACE(std::string(c.name) + " " + format_name(format));
        ScratchDir dir;
        const std::string path = c.prepare(dir);
        // The snapshot is taken after prepare, so the comparison sees only what the export itself
        // added or removed.
        const auto before = dir.entries();
        const std::string why = stdcheck::export_rows(some_rows(), format, path);
        // The whole message must equal "无法写入 <path>：<reason>", so any extra detail or a second
        // line fails.
        EXPECT_EQ(why, "无法写入 " + path + "：" + c.reason);
        EXPECT_EQ(dir.entries(), before);
        struct stat st {};
        // "out" is looked at only if it exists: a regular file must still hold kOldContent, and in
        // the directory case the entry must still be a folder rather than a file put in its place.
        const bool there = ::stat(dir.file("out").c_str(), &st) == 0;
        if (there && S_ISREG(st.st_mode)) {
            EXPECT_EQ(exporttest::read_whole(dir.file("out")), kOldContent);
        }
        if (there && c.reason == "这是一个文件夹") {
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        }
    }
}

TEST(AtomicWrite, FailuresSayWhyAndLeaveTheFolderAsItWas) {
    // Each prepare builds a different obstacle; empty_path touches nothing, so the folder is empty
    // both before and after.
    const FailureCase cases[] = {
        {"missing_directory", [](const ScratchDir& d) { return d.file("missing/out"); },
         "没有这个文件或文件夹"},
        {"target_is_a_directory",
         [](const ScratchDir& d) {
             ::mkdir(d.file("out").c_str(), 0755);
             return d.file("out");
         },
         "这是一个文件夹"},
        {"parent_is_a_file",
         [](const ScratchDir& d) {
             // "out" becomes a regular file and the export asks for "out/x", so one step of the
             // path is not a folder; expect_failure then checks that "out" still holds
             // kOldContent.
             exporttest::write_whole(d.file("out"), kOldContent);
             return d.file("out/x");
         },
         "路径中有一段不是文件夹"},
        {"target_is_a_pipe",
         [](const ScratchDir& d) {
             ::mkfifo(d.file("pipe").c_str(), 0644);
             // A named pipe at the target: the expected reason is a refusal, not an attempt to
             // write through it.
             return d.file("pipe");
         },
         "它不是普通文件"},
        {"empty_path", [](const ScratchDir&) { return std::string(); }, "没有给出文件名"},
    };
    for (const FailureCase& c : cases)
        expect_failure(c);
}

TEST(AtomicWrite, ReadOnlyPlacesAreRefused) {
    // Root is not held back by mode bits, so the refusals these cases expect would not occur; the
    // test is skipped rather than failed.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders and files";
    const FailureCase cases[] = {
        {"read_only_directory",
         [](const ScratchDir& d) {
             // The target exists before the folder is made 0555, so no temporary file can be
             // created beside it, and the old file must survive untouched.
             exporttest::write_whole(d.file("out"), kOldContent);
             ::chmod(d.path().c_str(), 0555);
             return d.file("out");
         },
         "没有权限"},
        {"read_only_file",
         [](const ScratchDir& d) {
             // Here the folder stays writable and only the target is 0444; the export must still
             // be refused with 没有权限 rather than replace the file by a rename.
             exporttest::write_whole(d.file("out"), kOldContent);
             ::chmod(d.file("out").c_str(), 0444);
             return d.file("out");
         },
         "没有权限"},
    };
    for (const FailureCase& c : cases)
        expect_failure(c);
}

TEST(AtomicWrite, AMessageStaysOnOneLine) {
    ScratchDir dir;
    // The folder "new\nline" does not exist; the message must show the path with the newline
    // turned into '?' so the report stays on one line.
    const std::string path = dir.file("new\nline/out.csv");
    const std::string why = stdcheck::export_rows(some_rows(), ExportFormat::kCsv, path);
    EXPECT_EQ(why, "无法写入 " + dir.file("new?line/out.csv") + "：没有这个文件或文件夹");
}

// The file-size limit makes writes fail part-way, as a full disk does.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored before the limit is lowered, so a write past the limit returns an error
    // instead of ending the process. Only the soft limit changes; the hard limit kept from saved_
    // lets the destructor raise it back.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back both the limit and the signal disposition so later tests write without a cap.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_handler_);
    }

  private:
    // The limits in force before the constructor ran.
    rlimit saved_{};
    // The SIGXFSZ disposition in force before the constructor ran.
    sighandler_t old_handler_;
};

TEST(AtomicWrite, AWriteFailingPartWayKeepsTheOldFile) {
    std::vector<stdcheck::Row> rows;
    // Fifty rows of 1000-byte titles come to about 50,000 bytes, far past the 4096-byte cap, so
    // every format fails partway through writing rather than on opening.
    for (int i = 0; i < 50; ++i) {
        exporttest::Shown shown{};
        shown[stdcheck::kExportLatestTitle] = std::string(1000, static_cast<char>('a' + i % 26));
        rows.push_back(exporttest::make_row(shown));
    }
    for (const ExportFormat format : kFormats) {
        SCOPED_TRACE(format_name(format));
        ScratchDir dir;
        const std::string path = dir.file("out");
        exporttest::write_whole(path, kOldContent);
        std::string why;
        {
            // The scope lifts the limit before the checks below read the file back.
            FileSizeLimit limit(4096);
            why = stdcheck::export_rows(rows, format, path);
        }
        // rfind with position 0 tests the prefix; past the colon the reason only has to contain
        // 文件过大, and the whole message has no newline.
        EXPECT_EQ(why.rfind("无法写入 " + path + "：", 0), 0u) << why;
        EXPECT_NE(why.find("文件过大"), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos);
        EXPECT_EQ(exporttest::read_whole(path), kOldContent);
        // Only "out" remains, so the partly written temporary file was removed.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out"});
    }
}

TEST(AtomicWrite, ReplacesTheWholeFileKeepingItsPermissions) {
    ScratchDir dir;
    const std::string path = dir.file("out.csv");
    // The old content is 100,000 bytes, far longer than the titles-only CSV, so a write that did
    // not replace the whole file would leave a tail that the comparison below catches.
    exporttest::write_whole(path, std::string(100000, 'x'));
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(stdcheck::export_rows({}, ExportFormat::kCsv, path), "");
    std::ostringstream expected;
    stdcheck::write_csv(expected, {});
    EXPECT_EQ(exporttest::read_whole(path), expected.str());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mode set on the old file, 0640, must carry over to the replacement rather than come from
    // the umask.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.csv"});
}

TEST(AtomicWrite, ANewFileTakesTheUmask) {
    ScratchDir dir;
    const mode_t saved = ::umask(027);
    // The export sits between the two umask calls and before any ASSERT can return early, so 027
    // cannot stay in force for later tests. Under umask 027, both 0666 and 0644 become the
    // expected 0640.
    const std::string why =
        stdcheck::export_rows(some_rows(), ExportFormat::kJson, dir.file("new.json"));
    ::umask(saved);
    ASSERT_EQ(why, "");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("new.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicWrite, ALinkIsFollowedAndKept) {
    ScratchDir dir;
    ::mkdir(dir.file("real").c_str(), 0755);
    exporttest::write_whole(dir.file("real/out.csv"), kOldContent);
    // The link is relative and resolves from its own folder. Afterwards lstat must still see a
    // link while the real file has new content, so the writer replaces the file the link points
    // to, not the link itself.
    ASSERT_EQ(::symlink("real/out.csv", dir.file("link.csv").c_str()), 0);
    ASSERT_EQ(stdcheck::export_rows(some_rows(), ExportFormat::kCsv, dir.file("link.csv")), "");
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("link.csv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(exporttest::read_whole(dir.file("real/out.csv")), kOldContent);
    // Only the link and the "real" folder remain at the top; no temporary file is left beside the
    // link.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"link.csv", "real"}));
}

TEST(AtomicWrite, NamesTheFileSystemTakes) {
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"longest_name", std::string(251, 'n') + ".csv"},  // 255 bytes: the temporary name is cut
        {"chinese_name", "结果.csv"},
        {"hidden_name", ".results.csv"},
    };
    // Success means an empty message and exactly one entry, the target, so the temporary name
    // never lingers, even when it had to be cut or the target is already hidden.
    for (const auto& c : cases) {
        ScratchDir dir;
        EXPECT_EQ(stdcheck::export_rows(some_rows(), ExportFormat::kCsv, dir.file(c.file)), "")
            << c.name;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{c.file}) << c.name;
    }
}

TEST(AtomicWrite, ABareNameIsWrittenInTheCurrentFolder) {
    ScratchDir dir;
    char saved[4096];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // A bare name has no folder part, so the temporary file has to go in the current folder beside
    // the target; the folder is restored before the results are checked.
    const std::string why = stdcheck::export_rows(some_rows(), ExportFormat::kXlsx, "out.xlsx");
    ASSERT_EQ(::chdir(saved), 0);
    EXPECT_EQ(why, "");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.xlsx"});
}

TEST(AtomicWrite, AnAbandonedWriteLeavesNothing) {
    ScratchDir dir;
    {
        // The object is destroyed at the closing brace without commit, and its destructor must
        // remove the temporary file.
        stdcheck::AtomicFile file(dir.file("out"));
        ASSERT_EQ(file.open(), "");
        // The temporary file lies in the target's folder and its name starts with a dot followed
        // by the target's name.
        EXPECT_EQ(file.temp_path().rfind(dir.path() + "/.out", 0), 0u) << file.temp_path();
        file.stream() << "partial";
        // The one entry is the temporary file; "out" itself does not appear before a commit.
        EXPECT_EQ(dir.entries().size(), 1u);
    }
    EXPECT_TRUE(dir.entries().empty());
}

// An end that runs no destructor (a second Ctrl+C) still takes the temporary
// files of writes under way, and only those: a committed file stays.
TEST(AtomicWrite, AnEndWithoutDestructorsRemovesOnlyUnfinishedFiles) {
    ScratchDir dir;
    stdcheck::AtomicFile done(dir.file("done"));
    ASSERT_EQ(done.open(), "");
    // A commit with nothing written still produces the file "done".
    ASSERT_EQ(done.commit(), "");
    stdcheck::AtomicFile under_way(dir.file("under_way"));
    ASSERT_EQ(under_way.open(), "");
    under_way.stream() << "partial";
    EXPECT_EQ(dir.entries().size(), 2u);
    // The call takes no argument and both objects are still alive, so it works from state kept
    // outside them: it must remove the temporary file of under_way and leave the committed "done".
    stdcheck::remove_unfinished_files();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"done"});
}

}  // namespace
