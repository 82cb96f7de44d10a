// Input no list should hold, which recognition still gets through quickly and
// with a clear result: no crash, nothing read past its end, no runaway number.
#include <gtest/gtest.h>

#include <string>

#include "numbers/recognize.h"
#include "numbers/standard_number.h"
#include "text/gbk.h"

namespace {

using numbers::kMaxNumberBytes;
using numbers::recognize;
using text::Text;

TEST(RecognizeBadInput, LongRunOfLettersAndDigitsIsNoNumber) {
    std::string line;
    while (line.size() < (10u << 20))
        line += "GB50016ABC2014";
    EXPECT_TRUE(recognize(line).empty());
}

TEST(RecognizeBadInput, EveryOneOfManyNumbersOnOneLineIsFound) {
    constexpr int kNumbers = 100000;
    std::string line;
    for (int i = 0; i < kNumbers; ++i)
        line += "GB " + std::to_string(10000 + i) + "-2014;";
    const auto got = recognize(line);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kNumbers));
    EXPECT_EQ(got.back().serial, std::to_string(10000 + kNumbers - 1));
}

TEST(RecognizeBadInput, LongestCellFindsItsNumbers) {
    constexpr std::size_t kCellCharacters = 32767;
    const Text filler = GBK("规");
    Text cell;
    while (cell.size() / filler.size() < kCellCharacters - 20)
        cell += filler;
    cell += "GB 50016-2014";
    EXPECT_EQ(recognize(cell).size(), 1u);
}

TEST(RecognizeBadInput, TitleThatNeverClosesStillYieldsTheNumberInside) {
    Text line = GBK("《");
    for (int i = 0; i < 10000; ++i)
        line += GBK("（《建筑") + "GB 5001" + std::to_string(i % 10) + "-2014";
    EXPECT_EQ(recognize(line).size(), 10000u);
}

// A candidate that would run past the longest number is skipped, not cut.
TEST(RecognizeBadInput, CandidateLongerThanANumberIsSkipped) {
    std::string serial = "1";
    for (int i = 0; i < 80; ++i)
        serial += "-1A";
    const std::string line = "GB " + serial + "-2014";
    ASSERT_GT(line.size(), kMaxNumberBytes);
    EXPECT_TRUE(recognize(line).empty());
    EXPECT_FALSE(numbers::parse_standard_number(line).has_value());
}

TEST(RecognizeBadInput, LeadByteAtTheEndIsNotReadPast) {
    // Kept in a buffer of its own size so a read past the end shows under ASan.
    const std::string line = std::string("GB 50016-2014 ") + "\xA3";
    const auto got = recognize(std::string_view(line.data(), line.size()));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].end, 13u);
    EXPECT_TRUE(recognize("\xA3").empty());
}

}  // namespace
