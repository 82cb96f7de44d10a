#include "numbers/recognize.h"

#include <string>

#include "numbers/grammar.h"
#include "numbers/width.h"

namespace numbers {
namespace {

// A line seldom holds more; reserving them spares the moves of early growth.
constexpr std::size_t kNumbersExpected = 4;

// Bytes of either line looked at for a number over the break.
constexpr std::size_t kJoinWindow = kMaxNumberBytes;

struct LineEnd {
    std::size_t tail = 0;    // a character start kJoinWindow or fewer bytes before the end
    unsigned char last = 0;  // the last character but spaces, folded
};

LineEnd line_end(std::string_view gbk) {
    LineEnd end;
    const std::size_t window_start = gbk.size() > kJoinWindow ? gbk.size() - kJoinWindow : 0;
    bool tail_found = false;
    for (std::size_t i = 0; i < gbk.size();) {
        if (!tail_found && i >= window_start) {
            end.tail = i;
            tail_found = true;
        }
        const FoldedChar ch = fold_char(gbk, i);
        if (ch.c != ' ') end.last = ch.c;
        i += ch.width;
    }
    if (!tail_found) end.tail = gbk.size();
    return end;
}

// The first `most` bytes or fewer of `gbk`, ending on a character boundary.
std::string_view head_of(std::string_view gbk, std::size_t most) {
    std::size_t end = 0;
    while (end < gbk.size() && end + fold_char(gbk, end).width <= most)
        end += fold_char(gbk, end).width;
    return gbk.substr(0, end);
}

}  // namespace

LineJoin line_join(std::string_view line, std::string_view next) {
    std::size_t first = 0;
    while (first < next.size() && fold_char(next, first).c == ' ')
        first += fold_char(next, first).width;
    if (first == next.size() || !is_alnum(fold_char(next, first).c)) return LineJoin::kNone;
    const LineEnd end = line_end(line);
    const bool dash = end.last == '-' || end.last == kWideDash;
    if (!dash && !is_letter(end.last) && end.last != '/') return LineJoin::kNone;

    const std::string_view tail = line.substr(end.tail);
    std::string joined(tail);
    joined += ' ';
    joined += head_of(next.substr(first), kJoinWindow);
    for (const StandardNumber& n : recognize(joined)) {
        if (n.begin < tail.size() && n.end > tail.size() + 1)
            return dash ? LineJoin::kClose : LineJoin::kSpaced;
    }
    return LineJoin::kNone;
}

std::vector<StandardNumber> recognize(std::string_view gbk) {
    std::vector<StandardNumber> found;
    StandardNumber number;
    // A number starts at a letter that does not continue a word or a figure:
    // "1.GB", "《…》GB", "、GB" start one, "ReferenceGB" and "4TB" do not.
    bool after_alnum = false;
    for (std::size_t i = 0; i < gbk.size();) {
        // Only the full-width row folds to letters and digits: the rest of
        // the double-byte characters (most of a Chinese text) go by quickly.
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead >= 0x80 && lead != gbk::kFullWidthRow) {
            after_alnum = false;
            i += 2;
            continue;
        }
        const FoldedChar ch = fold_char(gbk, i);
        if (!after_alnum && is_letter(ch.c) && match_number_at(gbk, i, number)) {
            i = number.end;
            if (found.empty()) found.reserve(kNumbersExpected);
            found.push_back(std::move(number));
            after_alnum = true;
            continue;
        }
        after_alnum = is_alnum(ch.c);
        i += ch.width;
    }
    return found;
}

}  // namespace numbers
