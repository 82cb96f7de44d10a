// A window-less form for the handlers: the in-memory list and edit boxes, the
// pool waiting on a scripted pump, and the stand-in search site.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "batch/batch_list.h"
#include "batch/classify.h"
#include "batch/list_lock.h"
#include "batch/runtime.h"
#include "files/files.h"
#include "handlers/batch_check.h"
#include "handlers/cell_copy.h"
#include "handlers/export_list.h"
#include "handlers/import.h"
#include "handlers/memory_edit_box.h"
#include "handlers/row_filters.h"
#include "handlers/single_query.h"
#include "lookup/normalize.h"
#include "lookup/search.h"
#include "pool/worker_pool.h"
#include "tests/support/list_checks.h"
#include "tests/support/scripted_pump.h"
#include "text/codepage.h"
#include "tools/search_site/search_site.h"

namespace coretest {

using stdcheck::BatchList;
using text::Text;

inline Text gbk(const char* utf8) {
    return text::utf8_to_gbk(utf8);
}

// The import's file question, answered with a fixed path or a cancel.
class AnsweredDialog final : public stdcheck::FileDialog {
  public:
    explicit AnsweredDialog(std::optional<std::string> path) : path_(std::move(path)) {}
    bool ask() override {
        if (!path_) return false;
        file_name = *path_;
        return true;
    }

  private:
    std::optional<std::string> path_;
};

class HandlerTest : public ::testing::Test {
  protected:
    void TearDown() override { wait_for_tasks(); }

    // Serves the pump until every task has reported done (bounded).
    void wait_for_tasks() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (runtime_.pool().running_count > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "tasks never reported done";
            pump_.wait(std::chrono::milliseconds(5));
        }
    }

    std::string write_file(const std::string& bytes, const char* extension = ".txt") {
        // One file per process: ctest runs tests side by side.
        const std::string path =
            ::testing::TempDir() + "list_" + std::to_string(::getpid()) + extension;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    stdcheck::ImportOutcome import_bytes(const std::string& bytes, const char* extension = ".txt") {
        AnsweredDialog dialog(write_file(bytes, extension));
        return stdcheck::import_number_list(dialog, *list_, literal_);
    }
    // Clicks 按钮3 with `speed` in 编辑框3; returns when the handler does.
    void start_batch(const char* speed = "2") {
        stdcheck::MemoryEditBox box(speed);
        stdcheck::BatchOptions options;
        options.literal = literal_;
        stdcheck::start_batch_check(runtime_, box, list_, options);
    }
    void run_batch(const char* speed = "2") {
        start_batch(speed);
        wait_for_tasks();
    }

    Text cell(int row, int column) { return stdcheck::list_get_cell(*list_, row, column); }
    int rows() { return stdcheck::list_row_count(*list_); }
    std::vector<Text> column(int c) { return listchecks::list_column(*list_, c); }
    Text url(const char* keyword) const {
        return "http://" + site_.host() + "/s.jsp?keyword=" + keyword + "&pageNum=1";
    }

    search_site::SearchSite site_;
    ScriptedPump& pump_ = lasting_pump();
    // The program's start-up, on the scripted pump (which outlives every
    // task) and the stand-in site.
    stdcheck::Runtime runtime_{
        {std::shared_ptr<pool::EventPump>(&pump_, [](pool::EventPump*) {}), site_.host(), true}};
    std::shared_ptr<stdcheck::MemoryList> list_ = std::make_shared<stdcheck::MemoryList>();
    // The handlers as written: every line looked up as it stands. Tests of
    // recognition turn it off.
    bool literal_ = true;
};

using listchecks::expect_results_match_their_rows;

}  // namespace coretest
