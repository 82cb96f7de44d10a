// What the libcurl request object puts on the wire and how it reads the
// response's header lines: no line of ours can split in two, and the
// response block's only line breaks are its CR LF separators.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "http/curl_request.h"
#include "http/request.h"
#include "http/response_header_lines.h"
#include "http/wire_header.h"

using namespace http;

namespace {

// A line value of nullopt means wire_header_line must refuse the name and value pair.
struct LineCase {
    const char* name;
    std::string header_name;
    std::string value;
    std::optional<std::string> line;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class WireLine : public ::testing::TestWithParam<LineCase> {};

// The whole optional is compared, so a case expecting nullopt fails if any line is produced.
TEST_P(WireLine, IsOneWholeLineOrNone) {
    const LineCase& c = GetParam();
    EXPECT_EQ(wire_header_line(c.header_name, c.value), c.line);
}

// A valid pair becomes "Name: value", and an empty or whitespace-only value becomes "Name;". CR,
// LF or NUL anywhere in the value, and an LF, a colon or emptiness in the name, give no line at
// all.
INSTANTIATE_TEST_SUITE_P(
    Cases, WireLine,
    ::testing::Values(LineCase{"name_and_value", "Accept", "*/*", "Accept: */*"},
                      LineCase{"value_with_colon", "Referer", "http://h/s?a=1",
                               "Referer: http://h/s?a=1"},
                      LineCase{"empty_value", "X-A", "", "X-A;"},
                      // "X-A: " alone would make libcurl drop a header of that name instead.
                      LineCase{"blank_value", "X-A", " \t ", "X-A;"},
                      LineCase{"lf_in_value", "X-A", "a\nInjected: yes", std::nullopt},
                      LineCase{"cr_lf_in_value", "X-A", "a\r\nInjected: yes", std::nullopt},
                      LineCase{"lone_cr_in_value", "X-A", "a\rb", std::nullopt},
                      LineCase{"nul_in_value", "X-A", std::string("a\0b", 3), std::nullopt},
                      LineCase{"lf_in_name", "X\nA", "v", std::nullopt},
                      LineCase{"colon_in_name", "X:A", "v", std::nullopt},
                      LineCase{"empty_name", "", "v", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// High bytes, a percent sign and plus signs are accepted. CR, LF, an embedded NUL, or text with no
// scheme are refused.
TEST(UrlFitToOpen, NoLineBreakOrNulAndWhatTheParserTakes) {
    EXPECT_TRUE(url_fit_to_open("http://127.0.0.1:8080/s.jsp?keyword=GBT50001&pageNum=1"));
    EXPECT_TRUE(url_fit_to_open("http://h/s.jsp?keyword=\xCF\xD6%+&pageNum=1"));
    EXPECT_FALSE(url_fit_to_open("http://h/s.jsp?keyword=A\r\nInjected: yes"));
    EXPECT_FALSE(url_fit_to_open("http://h/s.jsp?keyword=A\nB"));
    // The explicit length of 10 keeps both the NUL and the x after it in the string.
    EXPECT_FALSE(url_fit_to_open(std::string("http://h/\0x", 10)));
    EXPECT_FALSE(url_fit_to_open("no scheme at all"));
}

// joined is the expected result of joined() after every raw line has been passed to take in order.
struct ResponseCase {
    const char* name;
    std::vector<std::string> raw_lines;  // as libcurl hands them over
    std::string joined;
    friend void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }
};

class ResponseLines : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(ResponseLines, JoinTheFinalResponsesLines) {
    ResponseHeaderLines lines;
    for (const std::string& raw : GetParam().raw_lines)
        lines.take(raw);
    EXPECT_EQ(lines.joined(), GetParam().joined);
}

// Status lines and blank lines are dropped, and a later status line discards the header lines of
// the earlier responses, as with the 302 and the 100. A line ending in a lone LF is accepted. CR,
// LF or NUL inside a line become spaces. A trailing 0x81 byte becomes '?', while the two-byte pair
// on the X line is kept. Lines are joined with CR LF and no break at the end, and a response with
// no header lines gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseLines,
    ::testing::Values(
        ResponseCase{"one_response",
                     {"HTTP/1.1 200 OK\r\n", "A: 1\r\n", "Set-Cookie: b=2\r\n", "\r\n"},
                     "A: 1\r\nSet-Cookie: b=2"},
        ResponseCase{"redirect_then_final",
                     {"HTTP/1.1 302 Found\r\n", "Location: /x\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
                      "A: 1\r\n", "\r\n"},
                     "A: 1"},
        ResponseCase{"interim_continue",
                     {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "B: 2\n", "\r\n"},
                     "B: 2"},
        ResponseCase{"breaks_and_nul_inside_a_line_become_spaces",
                     {"HTTP/1.1 200 OK\r\n", std::string("X: a\rb\nc\0d\r\n", 12), "Y: 1\r\n"},
                     "X: a b c d\r\nY: 1"},
        ResponseCase{"broken_character_at_a_line_end",
                     {"HTTP/1.1 200 OK\r\n", "Set-Cookie: a=1\x81\r\n", "X: \xCF\xD6\r\n"},
                     "Set-Cookie: a=1?\r\nX: \xCF\xD6"},
        ResponseCase{"no_lines", {"HTTP/1.1 204 No Content\r\n", "\r\n"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// After the stray byte is replaced, cookie collection yields only "a=1?", so the following X line
// cannot become part of the cookie value.
TEST(ResponseLines, ABrokenCharacterCannotCarryTheNextLineIntoACookie) {
    ResponseHeaderLines lines;
    for (const char* raw : {"HTTP/1.1 200 OK\r\n", "Set-Cookie: a=1\x81\r\n", "X: y\r\n"})
        lines.take(raw);
    EXPECT_EQ(collect_returned_cookies(lines.joined()), "a=1?");
}

struct LimitCase {
    const char* name;
    int resolve, connect, send, receive;
    long limit_ms;
    friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class OverallLimitRule : public ::testing::TestWithParam<LimitCase> {};

// The limit is twice the largest of the four timeouts: for 1000, 3000, 2000 and 500 the largest is
// 3000, giving 6000. If none is positive, kPlatformOverallLimitMs is returned. The result is a
// long, so INT_MAX doubles without overflow.
TEST_P(OverallLimitRule, TwiceTheLargestTimeOut) {
    const LimitCase& c = GetParam();
    EXPECT_EQ(overall_limit_ms(c.resolve, c.connect, c.send, c.receive), c.limit_ms);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverallLimitRule,
                         ::testing::Values(LimitCase{"lookup", 15000, 15000, 15000, 15000, 30000},
                                           LimitCase{"largest_counts", 1000, 3000, 2000, 500, 6000},
                                           LimitCase{"none_positive_gives_the_platform_bound", 0,
                                                     -1, 0, 0, kPlatformOverallLimitMs},
                                           LimitCase{"largest_int_does_not_overflow", INT_MAX, 0, 0,
                                                     0, 2L * INT_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
