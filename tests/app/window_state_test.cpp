// What the window keeps between runs, kept in a settings folder of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QSettings>
#include <QString>

#include <filesystem>
#include <string>

#include "app/main_window.h"
#include "app/window_state.h"
#include "lookup/search.h"

namespace {

class WindowState : public ::testing::Test {
  protected:
    WindowState()
        : dir_(::testing::TempDir() + "window_state_" + std::to_string(::getpid())),
          host_(lookup::search_host()) {
        std::filesystem::remove_all(dir_);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(dir_));
    }
    ~WindowState() override {
        lookup::set_search_host(host_);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
    text::Text host_;
};

TEST_F(WindowState, WhatTheWindowKeepsComesBackInTheNextWindow) {
    lookup::set_search_host("127.0.0.1:8099");  // as --host gives it
    {
        app::MainWindow first;
        app::restore_window_settings(first);
        first.编辑框3->setText(QStringLiteral("5"));
        first.retries = 4;
        first.max_age = std::chrono::hours(12);
        first.save_dialog.file_name = "/tmp/results.xlsx";
        first.setGeometry(120, 130, 920, 772);
        app::save_window_settings(first);
    }
    lookup::set_search_host("www.csres.com");  // started again with no host given
    app::MainWindow next;
    app::restore_window_settings(next);
    EXPECT_EQ(next.编辑框3->text(), QStringLiteral("5"));
    EXPECT_EQ(next.retries, 4);
    EXPECT_EQ(next.max_age, std::chrono::hours(12));
    EXPECT_EQ(next.save_dialog.suggested_path, "/tmp/results.xlsx");
    EXPECT_EQ(lookup::search_host(), "127.0.0.1:8099");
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

}  // namespace
