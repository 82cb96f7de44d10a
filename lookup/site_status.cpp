/*
 * Pairs each known SiteStatus with its GBK word in one table, which the word-for-status,
 * status-for-word and try-order look-ups all scan in the same order.
 */
#include "lookup/site_status.h"

#include <array>

#include "lookup/site_text.h"
#include "text/gbk.h"

namespace lookup {

namespace {

struct Word {
    SiteStatus status;
    const text::Text& word;
};

const std::array<Word, 5>& words() {
    // kCurrent comes first, so row_status reports 现行 when a row also holds another status word.
    static const std::array<Word, 5> table{{
        {SiteStatus::kCurrent, GBK("现行")},
        {SiteStatus::kUpcoming, GBK("即将实施")},
        {SiteStatus::kReplaced, GBK("被代替")},
        {SiteStatus::kAbolished, GBK("废止")},
        {SiteStatus::kVoid, GBK("作废")},
    }};
    return table;
}

}  // namespace

const text::Text& site_status_word(SiteStatus status) {
    static const text::Text none;
    for (const Word& w : words())
        if (w.status == status) return w.word;
    // kNone has no row in the table, so it gets the empty word.
    return none;
}

SiteStatus site_status_of(std::string_view word) {
    // Leading blanks too: a cell or a field may be written either way.
    while (!word.empty() && (word.front() == ' ' || word.front() == '\t'))
        word.remove_prefix(1);
    // With both ends trimmed, " 现行\t" gives kCurrent; a word with other text around it gives
    // kNone.
    word = without_trailing_spaces(word);
    for (const Word& w : words())
        if (w.word == word) return w.status;
    return SiteStatus::kNone;
}

const std::vector<SiteStatus>& site_statuses() {
    static const std::vector<SiteStatus> order = [] {
        std::vector<SiteStatus> out;
        for (const Word& w : words())
            out.push_back(w.status);
        return out;
    }();
    return order;
}

}  // namespace lookup
