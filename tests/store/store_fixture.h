// A fresh folder per test for store files (never the user's own store), and
// the few things the tests do to files behind the store's back.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "store/store.h"
#include "text/gbk.h"

namespace storetest {

// Sets or clears the immutable attribute, which stops even root from writing;
// false where the file system or the privileges do not allow it.
inline bool set_immutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An answer with three page rows, as a search for `keyword` returns them.
inline store::Answer sample_answer(const text::Text& keyword, std::int64_t asked_at) {
    store::Answer answer;
    answer.keyword = keyword;
    answer.asked_at = asked_at;
    answer.http_status = 200;
    answer.url = "http://std.example/search?q=" + keyword;
    answer.rows = {
        {keyword + "-2010", GBK("房屋建筑制图统一标准"), "2010-08-18", GBK("住房和城乡建设部"),
         GBK("被代替"), "2011-03-01", "/detail/2.html", GBK("被代替")},
        // The word as the site wrote it beside the status the batch gave the row.
        {keyword + "-2017", GBK("房屋建筑制图统一标准"), "2017-09-27", GBK("住房和城乡建设部"),
         GBK("现行"), "2018-05-01", "/detail/1.html", GBK("现行（部分）")},
        {keyword + "-2001", GBK("房屋建筑制图统一标准"), "", "", GBK("废止")},
    };
    return answer;
}

// A raw second connection to a store file, for holding locks and changing
// the file the way another program would.
class RawConnection {
  public:
    explicit RawConnection(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
    }
    ~RawConnection() { sqlite3_close_v2(db_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool exec(const std::string& sql) {
        char* error = nullptr;
        const bool ok = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
        if (!ok) ADD_FAILURE() << sql << ": " << (error ? error : "");
        sqlite3_free(error);
        return ok;
    }
    // The first column of the first row.
    std::string value(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* bytes = sqlite3_column_text(statement, 0);
            if (bytes != nullptr) result = reinterpret_cast<const char*>(bytes);
        }
        sqlite3_finalize(statement);
        return result;
    }

  private:
    sqlite3* db_ = nullptr;
};

// A temporary folder, removed with everything in it after the test.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stdcheck-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ignored))
            set_immutable(entry.path().string(), false);
        set_immutable(folder_, false);
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string path(const std::string& name = "answers.sqlite") const {
        return folder_ + "/" + name;
    }

    // Opens a store that must work.
    std::unique_ptr<store::Store> open_ok(const std::string& at) {
        store::Store::Opened opened = store::Store::open(at);
        EXPECT_NE(opened.store, nullptr) << opened.message;
        EXPECT_EQ(opened.message, "");
        return std::move(opened.store);
    }

    std::string folder_;
};

}  // namespace storetest
