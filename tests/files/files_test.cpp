/*
 * Checks read_file, which returns a file's whole contents or nothing at all when given an empty
 * path, a missing file or a directory, and run_directory, which must equal the folder of the
 * running executable as Linux reports it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "files/files.h"

namespace {

TEST(Files, ReadFileGivesEverythingOrNothing) {
    EXPECT_TRUE(stdcheck::read_file("").empty());
    EXPECT_TRUE(stdcheck::read_file("/nonexistent/file").empty());
    EXPECT_TRUE(stdcheck::read_file("/proc/self").empty());
    const std::string path =
        ::testing::TempDir() + "read_file_" + std::to_string(::getpid()) + ".bin";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // The written bytes hold a NUL in the middle, so the comparison shows read_file keeps all
        // three bytes.
        std::fwrite("a\0b", 1, 3, f);
        std::fclose(f);
    }
    EXPECT_EQ(stdcheck::read_file(path).str(), std::string("a\0b", 3));
}

TEST(Files, RunDirectoryIsTheProgramsFolder) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const std::string exe(self, static_cast<std::size_t>(n));
    EXPECT_EQ(stdcheck::run_directory(), exe.substr(0, exe.rfind('/')));
}

}  // namespace
