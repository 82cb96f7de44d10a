/*
 * Checks how store::store_path chooses the answer database's path from an explicit argument,
 * STDCHECK_STORE, XDG_DATA_HOME and HOME. Each PathCase names the variables to set or unset. The
 * test applies them through ScopedEnvironment for the length of one test, calls store_path with
 * the case's explicit path and compares the result with the expected path. The expected order is
 * an explicit path first, then a non-empty STDCHECK_STORE, then an absolute XDG_DATA_HOME, and
 * finally HOME/.local/share. Variables left out of a case's map keep the process's own values.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "store/store_path.h"

namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

// Sets the variables for one test and puts the old values back after it.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(const Environment& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            // The getenv result is copied at once because a later setenv or unsetenv may overwrite
            // it; an unset variable is saved as nullopt, so the destructor removes it again.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            apply(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            apply(name, value);
    }

  private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    Environment saved_;
};

// nullopt in explicit_path calls store_path with no explicit path, and nullopt in environment
// unsets that variable for the test.
struct PathCase {
    const char* name;
    std::optional<std::string> explicit_path;
    Environment environment;
    std::string expected;
    friend void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }
};

const PathCase kPathCases[] = {
    {"data_home",
     std::nullopt,
     {{"STDCHECK_STORE", std::nullopt}, {"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}},
     "/data/stdcheck/answers.sqlite"},
    {"data_home_with_trailing_slash",
     std::nullopt,
     {{"STDCHECK_STORE", std::nullopt}, {"XDG_DATA_HOME", "/data/"}, {"HOME", "/home/u"}},
     "/data/stdcheck/answers.sqlite"},
    {"no_data_home",
     std::nullopt,
     {{"STDCHECK_STORE", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"HOME", "/home/u"}},
     "/home/u/.local/share/stdcheck/answers.sqlite"},
    {"empty_data_home",
     std::nullopt,
     {{"STDCHECK_STORE", std::nullopt}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
     "/home/u/.local/share/stdcheck/answers.sqlite"},
    {"relative_data_home_ignored",
     std::nullopt,
     {{"STDCHECK_STORE", std::nullopt}, {"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
     "/home/u/.local/share/stdcheck/answers.sqlite"},
    {"environment_over_default",
     std::nullopt,
     {{"STDCHECK_STORE", "/srv/shared.sqlite"}, {"XDG_DATA_HOME", "/data"}},
     "/srv/shared.sqlite"},
    {"empty_environment_ignored",
     std::nullopt,
     {{"STDCHECK_STORE", ""}, {"XDG_DATA_HOME", "/data"}},
     "/data/stdcheck/answers.sqlite"},
    {"explicit_over_environment",
     "/tmp/mine.sqlite",
     {{"STDCHECK_STORE", "/srv/shared.sqlite"}, {"XDG_DATA_HOME", "/data"}},
     "/tmp/mine.sqlite"},
};

class StorePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(StorePath, Resolves) {
    ScopedEnvironment environment(GetParam().environment);
    EXPECT_EQ(store::store_path(GetParam().explicit_path), GetParam().expected);
}

// Names each instance after its case, for example Sources/StorePath.Resolves/data_home, so a
// failure names the case it came from.
INSTANTIATE_TEST_SUITE_P(Sources, StorePath, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
