#include "numbers/recognize.h"

#include "numbers/grammar.h"
#include "numbers/width.h"

namespace numbers {

std::vector<StandardNumber> recognize(std::string_view gbk) {
    std::vector<StandardNumber> found;
    // A number starts at a letter that does not continue a word or a figure:
    // "1.GB", "《…》GB", "、GB" start one, "ReferenceGB" and "4TB" do not.
    bool after_alnum = false;
    for (std::size_t i = 0; i < gbk.size();) {
        const FoldedChar ch = fold_char(gbk, i);
        if (is_letter(ch.c) && !after_alnum) {
            if (std::optional<StandardNumber> number = match_number_at(gbk, i)) {
                i = number->end;
                found.push_back(std::move(*number));
                after_alnum = true;
                continue;
            }
        }
        after_alnum = is_alnum(ch.c);
        i += ch.width;
    }
    return found;
}

}  // namespace numbers
