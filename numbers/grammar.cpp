#include "numbers/grammar.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "numbers/codes.h"
#include "numbers/revision.h"
#include "numbers/width.h"

namespace numbers {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;
constexpr std::size_t kMinCodeLetters = 2;  // single letters are list items, grades, sizes
constexpr std::size_t kMaxCodeLetters = 8;
constexpr std::size_t kMaxCodeDigits = 4;  // the region of a local code: DB11, DB4403
constexpr std::size_t kMaxSerialChars = 24;
constexpr std::size_t kMaxSerialParts = 6;  // JTG/T B02-01, DBJ15-31-...
constexpr std::size_t kMaxSpaceRun = 8;
constexpr std::size_t kFullYearDigits = 4;
constexpr std::size_t kOldYearDigits = 2;  // GBJ 16-87
// One character of look-ahead past the longest number, to see where it ends.
constexpr std::size_t kLookAheadBytes = 2;

// Parts of a number are gathered here rather than in strings: no number is
// longer than kMaxNumberBytes, and the hot path then allocates only the result.
class Buffer {
  public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char back() const { return bytes_[size_ - 1]; }
    std::string_view view() const { return {bytes_, size_}; }
    void clear() { size_ = 0; }
    // Bytes past the capacity are dropped; callers check lengths before that matters.
    void push_back(char c) {
        if (size_ < sizeof bytes_) bytes_[size_++] = c;
    }
    Buffer& append(std::string_view s) {
        const std::size_t n = std::min(s.size(), sizeof bytes_ - size_);
        std::memcpy(bytes_ + size_, s.data(), n);
        size_ += n;
        return *this;
    }

  private:
    char bytes_[kMaxNumberBytes];
    std::size_t size_ = 0;
};

bool is_year_separator(unsigned char c) {
    return c == '-' || c == ':' || c == '~' || c == kWideDash;
}

// Editions before the first national standards are no editions: a "year" of
// 0123 is a project's or a contract's running number.
constexpr int kFirstEditionYear = 1950;

int next_year() {
    static const int year = [] {
        const std::chrono::year_month_day today(
            std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
        return static_cast<int>(today.year()) + 1;
    }();
    return year;
}

// Four digits that can be an edition year.
bool is_edition_year(std::string_view digits) {
    int year = 0;
    for (char c : digits)
        year = year * 10 + (c - '0');
    return year >= kFirstEditionYear && year <= next_year();
}

// A character that has no place between a serial and its year, where the
// writer meant a dash: "?" (what GBK writes for a character it lacks, or
// for bytes that could not be read), ASCII symbols and the GBK symbols other
// than the punctuation and brackets a sentence puts after a number.
bool is_unknown_mark(std::string_view s, std::size_t i, FoldedChar ch) {
    if (ch.c != kOtherWide) {
        return ch.c == '?' || ch.c == '_' || ch.c == '*' || ch.c == '#' || ch.c == '@' ||
               ch.c == '$' || ch.c == '%' || ch.c == '^' || ch.c == '&' || ch.c == '+' ||
               ch.c == '=' || ch.c == '|' || ch.c == '\\' || ch.c == '`';
    }
    if (ch.width != 2) return false;
    const auto lead = static_cast<unsigned char>(s[i]);
    const auto trail = static_cast<unsigned char>(s[i + 1]);
    constexpr unsigned char kEnumerationComma = 0xA2;  // A1 A2 、
    constexpr unsigned char kFullStop = 0xA3;          // A1 A3 。
    constexpr unsigned char kFirstQuote = 0xAD;        // A1 AD … to A1 BF 】
    constexpr unsigned char kLastBracket = 0xBF;
    if (lead == gbk::kSymbolRow)
        return trail != kEnumerationComma && trail != kFullStop &&
               (trail < kFirstQuote || trail > kLastBracket);
    // The rows of signs, boxes and the GBK additions to them (A8 40..A9 A0).
    constexpr unsigned char kFirstSignRow = 0xA2;
    constexpr unsigned char kLastSignRow = 0xA9;
    return lead >= kFirstSignRow && lead <= kLastSignRow && lead != gbk::kFullWidthRow;
}

// Folded characters from `begin`, never past the window a number can fill, so
// a candidate costs a bounded read whatever follows it.
class Reader {
  public:
    Reader(std::string_view s, std::size_t begin)
        : s_(s), limit_(std::min(s.size(), begin + kMaxNumberBytes + kLookAheadBytes)) {
        seek(begin);
    }

    std::size_t pos() const { return pos_; }
    void seek(std::size_t pos) {
        pos_ = pos;
        // 0, which no part of a number is, past the window.
        current_ = pos_ < limit_ ? fold_char(s_, pos_) : FoldedChar{0, 0};
    }
    unsigned char peek() const { return current_.c; }
    void next() { seek(pos_ + current_.width); }

    // Skips spaces; false when there are too many to be inside a number.
    bool skip_spaces(bool& skipped) {
        std::size_t n = 0;
        for (; peek() == ' '; ++n)
            next();
        skipped = n > 0;
        return n <= kMaxSpaceRun;
    }
    bool skip_spaces() {
        bool skipped = false;
        return skip_spaces(skipped);
    }

    // The run of letters here, uppercase; false when it is empty or longer than `max`.
    bool read_letters(std::size_t max, Buffer& out, bool& all_upper) {
        out.clear();
        for (unsigned char c = peek(); is_letter(c); c = peek()) {
            if (out.size() == max) return false;
            all_upper = all_upper && c <= 'Z';
            out.push_back(upper(c));
            next();
        }
        return !out.empty();
    }

    // The run of letters and digits here, uppercase, at most `max` + 1 long.
    void read_alnum(std::size_t max, Buffer& out) {
        out.clear();
        for (unsigned char c = peek(); is_alnum(c) && out.size() <= max; c = peek()) {
            out.push_back(upper(c));
            next();
        }
    }

  private:
    std::string_view s_;
    std::size_t limit_;
    std::size_t pos_ = 0;
    FoldedChar current_{0, 0};
};

bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return is_digit(c); });
}
bool has_letter(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return is_letter(c); });
}
bool has_digit(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return is_digit(c); });
}

struct Code {
    Buffer group;        // "T" of T/CECS
    Buffer letters;      // "GB", "DB", "CECS"
    Buffer digits;       // "11" of DB11/T
    Buffer suffix;       // "T" of GB/T
    bool slash = false;  // GB/T, DB11/
    bool all_upper = true;

    std::string text() const {
        std::string out;
        out.reserve(group.size() + letters.size() + digits.size() + suffix.size() + 2);
        if (!group.empty()) out.append(group.view()).push_back('/');
        out.append(letters.view()).append(digits.view());
        if (slash) out.append("/").append(suffix.view());
        return out;
    }
};

// [group/]letters[digits/[suffix]]
bool read_code(Reader& r, Code& code) {
    if (!r.read_letters(kMaxCodeLetters, code.letters, code.all_upper)) return false;
    const std::string_view first = code.letters.view();
    if (first == "T" || first == "Q") {  // group and enterprise standards: T/CECS, Q/GDW
        if (!r.skip_spaces() || r.peek() != '/') return false;
        r.next();
        if (!r.skip_spaces()) return false;
        code.group.append(first);
        if (!r.read_letters(kMaxCodeLetters, code.letters, code.all_upper)) return false;
    }
    if (code.letters.size() < kMinCodeLetters) return false;

    // Digits belong to the code only before a slash (DB11/T); otherwise they
    // are the serial of a number written without a space (GB50016).
    const std::size_t before_digits = r.pos();
    if (!r.skip_spaces()) return false;  // DB 11/T
    while (is_digit(r.peek()) && code.digits.size() < kMaxCodeDigits) {
        code.digits.push_back(static_cast<char>(r.peek()));
        r.next();
    }
    if (!r.skip_spaces()) return false;
    if (r.peek() != '/') {
        code.digits.clear();
        r.seek(before_digits);
        return true;
    }
    r.next();
    if (!r.skip_spaces()) return false;
    code.slash = true;
    if (is_letter(r.peek())) {
        if (!r.read_letters(1, code.suffix, code.all_upper)) return false;  // GB/T, not GB/ABC
        return true;
    }
    return !code.digits.empty();  // DB11/ 1234 has no suffix letter
}

// The first part of a serial: an optional letter, then a digit, then letters,
// digits and inner dots ("50001", "1.1", "B02", "D60"). A final dot ends a
// sentence, not the serial.
bool read_serial_head(Reader& r, Buffer& serial) {
    if (is_letter(r.peek())) {
        serial.push_back(upper(r.peek()));
        r.next();
    }
    if (!is_digit(r.peek())) return false;
    while (serial.size() <= kMaxSerialChars) {
        const unsigned char c = r.peek();
        if (is_alnum(c)) {
            serial.push_back(upper(c));
            r.next();
            continue;
        }
        if (c != '.') break;
        const std::size_t dot = r.pos();
        r.next();
        if (!is_digit(r.peek())) {
            r.seek(dot);
            break;
        }
        serial.push_back('.');
    }
    return serial.size() <= kMaxSerialChars;
}

// Bytes [begin, end) of the input.
struct Span {
    std::size_t begin = kNpos, end = kNpos;
};

// The text as recognized: folded, spaces run together, the year separator as '-'.
std::string number_text(std::string_view s, std::size_t begin, std::size_t end,
                        Span year_separator) {
    // Written through a local count, which char stores cannot alias: this
    // runs for every number found.
    std::string out(end - begin, '\0');
    std::size_t n = 0;
    for (std::size_t i = begin; i < end;) {
        const FoldedChar ch = fold_char(s, i);
        if (i == year_separator.begin) {
            out[n++] = '-';
        } else if (i > year_separator.begin && i < year_separator.end) {
            // the rest of a doubled dash
        } else if (ch.c != ' ' || n == 0 || out[n - 1] != ' ') {
            out[n++] = upper(ch.c);
        }
        i += ch.width;
    }
    out.resize(n);
    return out;
}

// The unknown character at `at` when a year follows it at once, as in
// "GB 50016?2006"; "" when none does.
std::string mark_before_year(std::string_view s, std::size_t at, bool two_digit_year) {
    if (at >= s.size()) return {};
    const FoldedChar mark = fold_char(s, at);
    if (!is_unknown_mark(s, at, mark)) return {};
    Reader r(s, at + mark.width);
    Buffer run;
    r.read_alnum(kFullYearDigits, run);
    if (run.empty() || !all_digits(run.view())) return {};
    const bool year = (run.size() == kFullYearDigits && is_edition_year(run.view())) ||
                      (run.size() == kOldYearDigits && two_digit_year);
    return year ? std::string(s.substr(at, mark.width)) : std::string();
}

}  // namespace

bool match_number_at(std::string_view gbk, std::size_t begin, StandardNumber& number) {
    Reader r(gbk, begin);
    Code code;
    if (!read_code(r, code)) return false;
    const bool known = is_known_code(code.letters.view());
    // Lowercase is a known code typed casually ("gb/t 50001"), not a word ("Table 3").
    if (!code.all_upper && !known) return false;
    // An unknown code is a standard's only in a standard's shape: letters,
    // then /T or /Z at most ("HT/X" is none).
    const std::string_view suffix = code.suffix.view();
    if (!known && !suffix.empty() && suffix != "T" && suffix != "Z") return false;

    if (!r.skip_spaces()) return false;
    Buffer serial;
    if (!read_serial_head(r, serial)) return false;
    // No standard's serial starts with 0; a telephone's area code does ("TEL 0571-...").
    if (!known && !code.slash && code.group.empty() && serial.view().starts_with('0')) return false;

    // Two-digit years are old national and sector numbers (GBJ 16-87); local
    // numbers use short inner parts (DBJ15-31), as do lettered serials (B02-01).
    const bool two_digit_year = (known || code.slash) && !code.letters.view().starts_with("DB") &&
                                !has_letter(serial.view());
    Buffer year;
    Buffer run;
    Span year_separator;
    std::size_t end = r.pos();
    for (std::size_t parts = 1;;) {
        const std::size_t before = r.pos();
        bool space_before = false, space_after = false;
        if (!r.skip_spaces(space_before) || !is_year_separator(r.peek())) break;
        const bool plain_dash = r.peek() == '-';
        Span separator{r.pos(), kNpos};
        const bool wide_dash = r.peek() == kWideDash;
        r.next();
        if (wide_dash && r.peek() == kWideDash) r.next();  // the Chinese dash is two: ——
        separator.end = r.pos();
        if (!r.skip_spaces(space_after)) break;
        r.read_alnum(kMaxSerialChars, run);
        const bool digits = !run.empty() && all_digits(run.view());
        // Four digits after a dash are a year or no number at all: a
        // project's number ("SJ2025-0123") is none.
        if (digits && run.size() == kFullYearDigits && !is_edition_year(run.view())) return false;
        if (digits && (run.size() == kFullYearDigits ||
                       (run.size() == kOldYearDigits && two_digit_year && parts == 1))) {
            year.append(run.view());
            year_separator = separator;
            end = r.pos();
            break;
        }
        if (!plain_dash || space_before || space_after || !has_digit(run.view())) {
            r.seek(before);
            break;
        }
        // A chain of parts longer than any serial is no number, not a cut one.
        if (run.size() > kMaxSerialChars || parts == kMaxSerialParts) return false;
        serial.append("-").append(run.view());
        ++parts;
        end = r.pos();
    }
    if (end - begin > kMaxNumberBytes) return false;
    // Undated, only a code that cannot be an ordinary word stands as a number.
    if (year.empty() && !known && !code.slash && code.group.empty()) return false;

    number.code = code.text();
    number.serial = serial.view();
    number.year = year.view();
    number.text = number_text(gbk, begin, end, year_separator);
    number.begin = begin;
    number.end = end;
    number.cut_by.clear();
    if (year.empty()) number.cut_by = mark_before_year(gbk, end, two_digit_year);
    number.revision = year.empty() ? Revision{} : read_revision(gbk, end);
    return true;
}

}  // namespace numbers
