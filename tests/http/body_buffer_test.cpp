// The response body buffer: bytes kept in order and whole across its move from
// a small string to the reserved region, the cap, and the hand-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/body_buffer.h"

using http::BodyBuffer;

namespace {

// Bytes that differ from piece to piece, so a lost, doubled or misplaced piece shows.
std::string pattern(std::size_t size, std::size_t seed) {
    // Each byte is (i * 7 + seed * 13) % 251. For seed 0 the piece starts 0, 7, 14; for seed 1 it
    // starts 13, 20, 27. Adjacent pieces therefore start at different values, and a piece swapped
    // with its neighbour changes the joined string.
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 7 + seed * 13) % 251);
    return s;
}

// One fill run. The constructor gets cap and small_limit, expect() gets announced only when it is
// not negative, and the pieces, given by their sizes, are appended in order.
struct FillCase {
    const char* name;
    std::size_t cap;
    std::size_t small_limit;
    long long announced;  // < 0: no length announced
    std::vector<std::size_t> pieces;
    friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
};

class Fill : public ::testing::TestWithParam<FillCase> {};

// copy() must leave the contents in place, because take() afterwards still has to return all of
// it. take() must empty the buffer, so a second take() gives "".
TEST_P(Fill, KeepsEveryByteInOrderAndHandsItOverOnce) {
    const FillCase& c = GetParam();
    BodyBuffer buffer(c.cap, c.small_limit);
    // A negative announced value skips expect(), covering a body that comes without a length.
    if (c.announced >= 0) {
        ASSERT_TRUE(buffer.expect(static_cast<std::size_t>(c.announced)));
    }
    std::string expected;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const std::string piece = pattern(c.pieces[i], i);
        ASSERT_TRUE(buffer.append(piece)) << "piece " << i;
        expected += piece;
    }
    EXPECT_EQ(buffer.size(), expected.size());
    EXPECT_EQ(buffer.copy(), expected);
    EXPECT_EQ(buffer.take(), expected);
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.take(), "");
}

constexpr std::size_t kMiB = 1u << 20;

// In region_copied_out_in_steps the pieces add up to 4096 + 3 MiB - 4096 + 5, which is the cap of
// 3 MiB + 5 exactly. In announced_length_smaller_than_what_came, 250 bytes arrive after 50 were
// announced, so an announcement does not limit what append() takes below the cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fill,
    ::testing::Values(FillCase{"small_body_stays_small", kMiB, 1024, -1, {100, 200, 300}},
                      FillCase{"crosses_into_the_region", kMiB, 1024, -1, {1000, 1000, 5000}},
                      // More than one release step of the copy out, ending inside a page.
                      FillCase{"region_copied_out_in_steps",
                               3 * kMiB + 5,
                               4096,
                               -1,
                               {4096, kMiB, kMiB, kMiB - 4096, 5}},
                      FillCase{"exactly_the_cap", 10000, 100, -1, {5000, 5000}},
                      FillCase{"announced_length_reserved", 10000, 100, 7000, {3000, 4000}},
                      FillCase{
                          "announced_length_smaller_than_what_came", 10000, 100, 50, {50, 200}},
                      FillCase{"nothing", 1000, 100, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A small_limit of 64 puts the bytes in the region, and 100000 (above the cap) keeps them in the
// small string, so the cap is checked on both paths. 999 + 2 would make 1001 and is refused whole,
// while 999 + 1 reaches exactly 1000 and is kept.
TEST(Cap, APieceThatWouldPassItIsRefusedAndNothingOfItKept) {
    for (const std::size_t small_limit : {std::size_t{64}, std::size_t{100000}}) {
        BodyBuffer buffer(1000, small_limit);
        ASSERT_TRUE(buffer.append(pattern(999, 1)));
        EXPECT_FALSE(buffer.append(pattern(2, 2)));
        EXPECT_EQ(buffer.size(), 999u);
        EXPECT_TRUE(buffer.append(pattern(1, 3)));
        EXPECT_FALSE(buffer.append(pattern(1, 4)));
        EXPECT_EQ(buffer.take(), pattern(999, 1) + pattern(1, 3));
    }
}

// The cap is inclusive: an announced 1000 against a cap of 1000 is accepted.
TEST(Cap, AnAnnouncedLengthAboveItIsRefused) {
    BodyBuffer buffer(1000);
    EXPECT_FALSE(buffer.expect(1001));
    EXPECT_TRUE(buffer.expect(1000));
}

// The first append of 5000 bytes passes the small limit of 100. After clear() and again after
// take(), appends must start from an empty buffer with nothing left over.
TEST(Reuse, ClearedOrTakenItStartsAfresh) {
    BodyBuffer buffer(100000, 100);
    ASSERT_TRUE(buffer.append(pattern(5000, 1)));
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0u);
    ASSERT_TRUE(buffer.append(pattern(3000, 2)));
    EXPECT_EQ(buffer.take(), pattern(3000, 2));
    ASSERT_TRUE(buffer.append(pattern(10, 3)));
    EXPECT_EQ(buffer.take(), pattern(10, 3));
}

}  // namespace
