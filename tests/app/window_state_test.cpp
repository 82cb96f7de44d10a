// What the window keeps between runs, kept in a settings folder of the
// test's own, and the site it asks.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QSettings>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "app/site_settings.h"
#include "app/startup.h"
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
        app::restore_window_settings(first);
        first.编辑框3->setText(QStringLiteral("5"));
        first.retries = 4;
        first.max_age = std::chrono::hours(12);
        first.save_dialog.file_name = "/tmp/results.xlsx";
        first.setGeometry(120, 130, 920, 772);
        app::save_window_settings(first);
    }
    app::MainWindow next;
    app::restore_window_settings(next);
    EXPECT_EQ(next.编辑框3->text(), QStringLiteral("5"));
    EXPECT_EQ(next.retries, 4);
    EXPECT_EQ(next.max_age, std::chrono::hours(12));
    EXPECT_EQ(next.save_dialog.suggested_path, "/tmp/results.xlsx");
}

// The site a start asks, after the starts before it: --host (or
// STDCHECK_HOST) for its own run only, the site chosen in 设置 for every
// plain start, and the public site when nothing was chosen.
TEST_F(WindowState, AGivenHostIsForItsRunAndAChosenSiteForEveryStart) {
    const std::string demo = "127.0.0.1:42755";
    const std::string chosen = "192.168.10.5:8080";
    // One start and what it leaves: given (its host), chosen in 设置 (a
    // site), put back to the default in 设置 ("default").
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> starts;  // {given, chosen in 设置}
        std::string plain_start_asks;
    } cases[] = {
        {"the demo, then a plain start", {{demo, ""}}, lookup::Site::kPublicHost},
        {"a site chosen", {{"", chosen}}, chosen},
        {"a site chosen, then the demo", {{"", chosen}, {demo, ""}}, chosen},
        {"chosen during the demo", {{demo, chosen}}, chosen},
        {"chosen, then the default again",
         {{"", chosen}, {"", "default"}},
         lookup::Site::kPublicHost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings(QStringLiteral("stdcheck"), QStringLiteral("stdcheck")).clear();
        for (const auto& [given, pick] : c.starts) {
            app::MainWindow window;
            start_with_host(window, given);
            stdcheck::WindowOptions options;
            options.host = given;
            app::restore_window_settings(window, options);
            if (!given.empty()) {
                EXPECT_EQ(window.runtime->site().host(), given);
                EXPECT_TRUE(window.site_label->text().contains(QString::fromUtf8("仅本次")));
            }
            if (!pick.empty()) {
                const std::string site = pick == "default" ? lookup::Site::kPublicHost : pick;
                app::keep_chosen_site(window, site);
                EXPECT_EQ(window.runtime->site().host(), site);  // asked at once
            }
            app::save_window_settings(window);
        }
        app::MainWindow plain;
        start_with_host(plain, "");
        app::restore_window_settings(plain);
        EXPECT_EQ(plain.runtime->site().host(), c.plain_start_asks);
        EXPECT_TRUE(plain.site_label->text().contains(QString::fromStdString(c.plain_start_asks)))
            << plain.site_label->text().toStdString();
    }
}

// Earlier versions kept any host given at start-up, the demo's port among
// them; a plain start no longer asks it, and the kept value goes.
TEST_F(WindowState, AHostKeptByAnEarlierVersionIsNotAsked) {
    {
        QSettings s(QStringLiteral("stdcheck"), QStringLiteral("stdcheck"));
        s.setValue(QStringLiteral("site/host"), QStringLiteral("127.0.0.1:42755"));
    }
    app::MainWindow window;
    start_with_host(window, "");
    app::restore_window_settings(window);
    EXPECT_EQ(window.runtime->site().host(), lookup::Site::kPublicHost);
    EXPECT_FALSE(QSettings(QStringLiteral("stdcheck"), QStringLiteral("stdcheck"))
                     .contains(QStringLiteral("site/host")));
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

// 设置 on the status bar: the site the user settles on is asked at once and
// kept; the site shown, accepted as it was, changes and keeps nothing.
TEST_F(WindowState, TheSettingsButtonKeepsOnlyAChangedSite) {
    const std::string demo = "127.0.0.1:42755";
    const std::string other = "10.0.0.2:8080";
    const std::string public_host = lookup::Site::kPublicHost;
    const struct {
        const char* name;
        std::optional<std::string> answer;  // nullopt: cancelled
        std::string asks_now;
        std::string plain_start_asks;
    } cases[] = {
        {"cancelled", std::nullopt, demo, public_host},
        {"accepted as shown", demo, demo, public_host},
        {"another site", other, other, other},
        {"the default", public_host, public_host, public_host},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings(QStringLiteral("stdcheck"), QStringLiteral("stdcheck")).clear();
        {
            std::unique_ptr<app::MainWindow> window = app::start_program(demo);
            stdcheck::WindowOptions options;
            options.host = demo;
            app::restore_window_settings(*window, options);
            std::string shown;
            const app::SiteChoiceSeam outer =
                app::set_site_choice_seam([&](const std::string& host) {
                    shown = host;
                    return c.answer;
                });
            window->settings_button->click();
            app::set_site_choice_seam(outer);
            EXPECT_EQ(shown, demo);
            EXPECT_EQ(window->runtime->site().host(), c.asks_now);
            EXPECT_TRUE(window->site_label->text().contains(QString::fromStdString(c.asks_now)));
            window->close();
            app::finish_program(std::move(window));
        }
        app::MainWindow plain;
        start_with_host(plain, "");
        app::restore_window_settings(plain);
        EXPECT_EQ(plain.runtime->site().host(), c.plain_start_asks);
    }
}

// The dialog takes a site as --host does, says in the dialog why it takes
// none, and 恢复默认 puts the public site in the box.
TEST(SiteDialog, TakesASiteAsHostDoesAndPutsTheDefaultBack) {
    const struct {
        const char* typed;
        const char* chosen;  // nullptr: refused, the dialog stays
    } cases[] = {
        {"http://10.0.0.3:81/", "10.0.0.3:81"},
        {"  example.org  ", "example.org"},
        {"https://example.org", nullptr},
        {"example.org/path", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        app::SiteDialog dialog(nullptr, QStringLiteral("www.csres.com"), {});
        dialog.host_box->setText(QString::fromUtf8(c.typed));
        dialog.ok_button->click();
        if (c.chosen != nullptr) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.chosen(), c.chosen);
            EXPECT_TRUE(dialog.error_label->isHidden());
        } else {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_FALSE(dialog.error_label->isHidden());
            EXPECT_TRUE(dialog.error_label->text().startsWith(QString::fromUtf8("网站地址不对")));
        }
    }
    app::SiteDialog dialog(nullptr, QStringLiteral("127.0.0.1:42755"), {});
    dialog.default_button->click();
    EXPECT_EQ(dialog.host_box->text(), QString::fromLatin1(lookup::Site::kPublicHost));
    dialog.ok_button->click();
    EXPECT_EQ(dialog.chosen(), lookup::Site::kPublicHost);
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
