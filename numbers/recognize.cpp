#include "numbers/recognize.h"

#include "numbers/grammar.h"
#include "numbers/width.h"

namespace numbers {
namespace {

// A line seldom holds more; reserving them spares the moves of early growth.
constexpr std::size_t kNumbersExpected = 4;

}  // namespace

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
