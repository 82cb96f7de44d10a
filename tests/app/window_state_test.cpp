// What the window keeps between runs, kept in a settings folder of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QSettings>
#include <QString>

#include <filesystem>
#include <string>

#include "app/main_window.h"
#include "app/window_state.h"
#include "cli/command_line.h"
#include "lookup/search.h"
#include "store/store.h"

namespace {

class WindowState : public ::testing::Test {
  protected:
    WindowState() : dir_(::testing::TempDir() + "window_state_" + std::to_string(::getpid())) {
        std::filesystem::remove_all(dir_);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(dir_));
    }
    ~WindowState() override { std::filesystem::remove_all(dir_); }
    // A window started with `host` given ("": none), as start_program makes it.
    static void start_with_host(app::MainWindow& window, const std::string& host) {
        window.runtime =
            std::make_unique<stdcheck::Runtime>(stdcheck::Runtime::Options{nullptr, host, false});
    }
    std::string dir_;
};

TEST_F(WindowState, WhatTheWindowKeepsComesBackInTheNextWindow) {
    {
        app::MainWindow first;
        start_with_host(first, "127.0.0.1:8099");  // as --host gives it
        app::restore_window_settings(first);
        first.编辑框3->setText(QStringLiteral("5"));
        first.retries = 4;
        first.max_age = std::chrono::hours(12);
        first.save_dialog.file_name = "/tmp/results.xlsx";
        first.setGeometry(120, 130, 920, 772);
        app::save_window_settings(first);
    }
    app::MainWindow next;
    start_with_host(next, "www.csres.com");  // started again with no host given
    app::restore_window_settings(next);
    EXPECT_EQ(next.编辑框3->text(), QStringLiteral("5"));
    EXPECT_EQ(next.retries, 4);
    EXPECT_EQ(next.max_age, std::chrono::hours(12));
    EXPECT_EQ(next.save_dialog.suggested_path, "/tmp/results.xlsx");
    EXPECT_EQ(next.runtime->site().host(), "127.0.0.1:8099");
}

// A kept value that no longer reads leaves the window's default in place.
TEST_F(WindowState, KeptValuesThatDoNotReadAreLeftOut) {
    {
        QSettings s(QStringLiteral("stdcheck"), QStringLiteral("stdcheck"));
        s.setValue(QStringLiteral("batch/max_age"), QStringLiteral("7"));
        s.setValue(QStringLiteral("batch/retries"), QStringLiteral("-3"));
    }
    app::MainWindow window;
    app::restore_window_settings(window);
    EXPECT_EQ(window.max_age, store::kDefaultMaxAge);
    EXPECT_EQ(window.retries, stdcheck::kDefaultRetries);
}

// Options the window is started with win over what it kept, for this run,
// and name its store; what was not given stays as kept.
TEST_F(WindowState, StartOptionsWinOverKeptSettings) {
    {
        app::MainWindow first;
        first.编辑框3->setText(QStringLiteral("5"));
        first.retries = 4;
        app::save_window_settings(first);
    }
    const std::string store = dir_ + "/given.sqlite";
    const struct {
        const char* name;
        std::vector<std::string> args;
        QString speed;
        int retries;
        bool has_store;
    } cases[] = {
        {"nothing given", {}, QStringLiteral("5"), 4, true},
        {"speed and store", {"--speed", "3", "--store", store}, QStringLiteral("3"), 4, true},
        {"tries, no store", {"--retries", "0", "--no-store"}, QStringLiteral("5"), 0, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"stdcheck"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        const auto options = stdcheck::window_options(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(options) << c.name;
        stdcheck::WindowOptions with_store = *options;
        if (!with_store.store && !with_store.no_store) with_store.store = dir_ + "/kept.sqlite";
        app::MainWindow window;
        app::restore_window_settings(window);
        app::apply_start_options(window, with_store);
        app::open_answer_store(window, with_store);
        EXPECT_EQ(window.编辑框3->text(), c.speed) << c.name;
        EXPECT_EQ(window.retries, c.retries) << c.name;
        EXPECT_EQ(window.answer_store != nullptr, c.has_store) << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(store));
}

// Options the window has no use for are left to the command line, which says so.
TEST(WindowOptions, OptionsForACommandOnlyOpenNoWindow) {
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--format", "csv"},
                                               {"--literal"},
                                               {"--store", "a.sqlite", "--no-store"},
                                               {"--speed", "0"},
                                               {"batch", "list.txt"}}) {
        args.insert(args.begin(), "stdcheck");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        EXPECT_FALSE(stdcheck::window_options(static_cast<int>(argv.size()), argv.data()))
            << args[1];
    }
}

}  // namespace
