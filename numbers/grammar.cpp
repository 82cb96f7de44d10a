#include "numbers/grammar.h"

#include <algorithm>
#include <string>

#include "numbers/codes.h"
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

bool is_year_separator(unsigned char c) {
    return c == '-' || c == ':' || c == '~' || c == kWideDash;
}

// Folded characters from `begin`, never past the window a number can fill, so
// a candidate costs a bounded read whatever follows it.
class Reader {
  public:
    Reader(std::string_view s, std::size_t begin)
        : s_(s),
          pos_(begin),
          limit_(std::min(s.size(), begin + kMaxNumberBytes + kLookAheadBytes)) {}

    std::size_t pos() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }
    // 0, which no part of a number is, past the window.
    unsigned char peek() const { return pos_ < limit_ ? fold_char(s_, pos_).c : 0; }
    void next() { pos_ += fold_char(s_, pos_).width; }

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
    bool read_letters(std::size_t max, std::string& out, bool& all_upper) {
        out.clear();
        for (unsigned char c = peek(); is_letter(c); c = peek()) {
            if (out.size() == max) return false;
            all_upper = all_upper && c <= 'Z';
            out += upper(c);
            next();
        }
        return !out.empty();
    }

    // The run of letters and digits here, uppercase, at most `max` + 1 long.
    std::string read_alnum(std::size_t max) {
        std::string out;
        for (unsigned char c = peek(); is_alnum(c) && out.size() <= max; c = peek()) {
            out += upper(c);
            next();
        }
        return out;
    }

  private:
    std::string_view s_;
    std::size_t pos_;
    std::size_t limit_;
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
    std::string group;    // "T" of T/CECS
    std::string letters;  // "GB", "DB", "CECS"
    std::string digits;   // "11" of DB11/T
    std::string suffix;   // "T" of GB/T
    bool slash = false;   // GB/T, DB11/
    bool all_upper = true;

    std::string text() const {
        std::string out = group.empty() ? "" : group + "/";
        out += letters + digits;
        if (slash) out += "/" + suffix;
        return out;
    }
};

// [group/]letters[digits/[suffix]]
bool read_code(Reader& r, Code& code) {
    std::string first;
    if (!r.read_letters(kMaxCodeLetters, first, code.all_upper)) return false;
    if (first == "T" || first == "Q") {  // group and enterprise standards: T/CECS, Q/GDW
        if (!r.skip_spaces() || r.peek() != '/') return false;
        r.next();
        if (!r.skip_spaces()) return false;
        code.group = first;
        if (!r.read_letters(kMaxCodeLetters, code.letters, code.all_upper)) return false;
    } else {
        code.letters = first;
    }
    if (code.letters.size() < kMinCodeLetters) return false;

    // Digits belong to the code only before a slash (DB11/T); otherwise they
    // are the serial of a number written without a space (GB50016).
    const std::size_t before_digits = r.pos();
    while (is_digit(r.peek()) && code.digits.size() < kMaxCodeDigits) {
        code.digits += static_cast<char>(r.peek());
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
bool read_serial_head(Reader& r, std::string& serial) {
    if (is_letter(r.peek())) {
        serial += upper(r.peek());
        r.next();
    }
    if (!is_digit(r.peek())) return false;
    while (serial.size() <= kMaxSerialChars) {
        const unsigned char c = r.peek();
        if (is_alnum(c)) {
            serial += upper(c);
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
        serial += '.';
    }
    return serial.size() <= kMaxSerialChars;
}

// The text as recognized: folded, spaces run together, the year separator as '-'.
std::string number_text(std::string_view s, std::size_t begin, std::size_t end,
                        std::size_t year_separator) {
    std::string out;
    for (std::size_t i = begin; i < end;) {
        const FoldedChar ch = fold_char(s, i);
        if (i == year_separator) {
            out += '-';
        } else if (ch.c != ' ' || out.empty() || out.back() != ' ') {
            out += upper(ch.c);
        }
        i += ch.width;
    }
    return out;
}

}  // namespace

std::optional<StandardNumber> match_number_at(std::string_view gbk, std::size_t begin) {
    Reader r(gbk, begin);
    Code code;
    if (!read_code(r, code)) return std::nullopt;
    const bool known = is_known_code(code.letters);
    // Lowercase is a known code typed casually ("gb/t 50001"), not a word ("Table 3").
    if (!code.all_upper && !known) return std::nullopt;

    if (!r.skip_spaces()) return std::nullopt;
    std::string serial;
    if (!read_serial_head(r, serial)) return std::nullopt;

    // Two-digit years are old national and sector numbers (GBJ 16-87); local
    // numbers use short inner parts (DBJ15-31), as do lettered serials (B02-01).
    const bool two_digit_year =
        (known || code.slash) && code.letters.rfind("DB", 0) != 0 && !has_letter(serial);
    std::string year;
    std::size_t year_separator = kNpos;
    std::size_t end = r.pos();
    for (std::size_t parts = 1;;) {
        const std::size_t before = r.pos();
        bool space_before = false, space_after = false;
        if (!r.skip_spaces(space_before) || !is_year_separator(r.peek())) break;
        const bool plain_dash = r.peek() == '-';
        const std::size_t separator = r.pos();
        r.next();
        if (!r.skip_spaces(space_after)) break;
        const std::string run = r.read_alnum(kMaxSerialChars);
        const bool digits = !run.empty() && all_digits(run);
        if (digits && (run.size() == kFullYearDigits ||
                       (run.size() == kOldYearDigits && two_digit_year && parts == 1))) {
            year = run;
            year_separator = separator;
            end = r.pos();
            break;
        }
        if (!plain_dash || space_before || space_after || !has_digit(run)) {
            r.seek(before);
            break;
        }
        // A chain of parts longer than any serial is no number, not a cut one.
        if (run.size() > kMaxSerialChars || parts == kMaxSerialParts) return std::nullopt;
        serial += "-" + run;
        ++parts;
        end = r.pos();
    }
    if (end - begin > kMaxNumberBytes) return std::nullopt;
    // Undated, only a code that cannot be an ordinary word stands as a number.
    if (year.empty() && !known && !code.slash && code.group.empty()) return std::nullopt;

    StandardNumber number;
    number.code = code.text();
    number.serial = std::move(serial);
    number.year = std::move(year);
    number.text = number_text(gbk, begin, end, year_separator);
    number.begin = begin;
    number.end = end;
    return number;
}

}  // namespace numbers
