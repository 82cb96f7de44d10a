/*
 * Checks how a --max-age value is read, written and reported. Each case in the table gives a text
 * and the age it must parse to, or no age where the text must be refused. The round-trip test
 * formats an age and parses the result back. The message test passes a value holding a line break
 * and checks that the message stays on one line.
 */
#include <gtest/gtest.h>

#include "store/max_age.h"

namespace {

using std::chrono::seconds;

struct AgeCase {
    const char* name;
    const char* value;
    std::optional<seconds> expected;
    // Makes gtest show only the case name in failure output, not the struct's fields.
    friend void PrintTo(const AgeCase& c, std::ostream* out) { *out << c.name; }
};

// Case names become test names, so they keep to letters, digits and underscores; the last three
// cases probe the signed 64-bit limit in days and in seconds.
const AgeCase kAgeCases[] = {
    {"zero_never_reuses", "0", seconds(0)},
    {"seconds", "90s", seconds(90)},
    {"minutes", "30m", seconds(30 * 60)},
    {"hours", "12h", seconds(12 * 3600)},
    {"days", "7d", seconds(7 * 86400)},
    {"upper_case_unit", "12H", seconds(12 * 3600)},
    {"zero_with_unit", "0d", seconds(0)},
    {"empty", "", std::nullopt},
    {"count_without_unit", "7", std::nullopt},
    {"unit_without_count", "h", std::nullopt},
    {"negative", "-1h", std::nullopt},
    {"fraction", "1.5h", std::nullopt},
    {"unknown_unit", "2w", std::nullopt},
    {"leading_space", " 7d", std::nullopt},
    {"trailing_space", "7d ", std::nullopt},
    {"two_units", "1h30m", std::nullopt},
    {"past_the_clock", "106751991167301d", std::nullopt},
    {"largest_count_of_seconds", "9223372036854775807s", seconds(9223372036854775807)},
    {"one_past_largest", "9223372036854775808s", std::nullopt},
};

class MaxAge : public ::testing::TestWithParam<AgeCase> {};

TEST_P(MaxAge, Parses) {
    EXPECT_EQ(store::parse_max_age(GetParam().value), GetParam().expected);
}

// Names each instance after its case, such as Values/MaxAge.Parses/hours.
INSTANTIATE_TEST_SUITE_P(Values, MaxAge, ::testing::ValuesIn(kAgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An age handed on (to a schedule's runs) in the largest unit that holds it
// whole, read back as the same age.
TEST(MaxAgeText, ReadsBackAsTheSameAge) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "0"},      {90, "90s"},        {30 * 60, "30m"},  {12 * 3600, "12h"},
        {86400, "1d"}, {36 * 3600, "36h"}, {7 * 86400, "7d"}, {3601, "3601s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store::max_age_text(seconds(c.seconds)), c.text);
        // The text that max_age_text gives must parse back to the same count, so 36h stays 36h and
        // 3601s stays 3601s, since neither holds a larger unit whole.
        EXPECT_EQ(store::parse_max_age(c.text), seconds(c.seconds)) << c.text;
    }
}

TEST(MaxAgeMessage, NamesTheValueOnOneLine) {
    const std::string message = store::max_age_message("7\nw");
    EXPECT_NE(message.find("--max-age"), std::string::npos);
    // The line break in the value must appear as '?' in the message.
    EXPECT_NE(message.find("7?w"), std::string::npos);
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

}  // namespace
