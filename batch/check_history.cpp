#include "batch/check_history.h"

#include <algorithm>

#include "batch/edition_match.h"
#include "store/clock.h"
#include "text/codepage.h"
#include "text/one_line.h"

namespace stdcheck {

namespace {

// Places named in a line; past these the count alone tells how many more.
constexpr std::size_t kPlacesShown = 5;

std::string utf8(const text::Text& gbk) {
    return text::one_line(text::gbk_to_utf8(gbk));
}

// What a check heard, without when or where: a run's checks that heard the
// same are one line.
std::string answer_of(const store::Check& check) {
    std::string line = utf8(check.status);
    if (!check.latest_number.empty()) line += "  现行版本 " + utf8(check.latest_number);
    if (!check.site_status.empty()) line += "  网站：" + utf8(check.site_status);
    if (!check.note.empty()) line += "  " + utf8(check.note);
    if (!check.from_store) {
        line += "  来自网站";
    } else if (check.asked_at != 0) {
        line += "  来自本地存储（" + utf8(store::local_date_time(check.asked_at)) + " 的回答）";
    } else {
        line += "  来自本地存储";
    }
    return line;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// "第9行" before "第10行", "B7" before "B10": the digits in a place compared
// as numbers, the rest byte by byte; a list's checks are kept in whatever
// order its workers finished.
bool place_before(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (!is_digit(a[i]) || !is_digit(b[j])) {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
            continue;
        }
        std::size_t a_end = i;
        std::size_t b_end = j;
        while (a_end < a.size() && is_digit(a[a_end]))
            ++a_end;
        while (b_end < b.size() && is_digit(b[b_end]))
            ++b_end;
        while (i + 1 < a_end && a[i] == '0')
            ++i;
        while (j + 1 < b_end && b[j] == '0')
            ++j;
        if (a_end - i != b_end - j) return a_end - i < b_end - j;
        if (const int c = a.compare(i, a_end - i, b, j, b_end - j); c != 0) return c < 0;
        i = a_end;
        j = b_end;
    }
    return a.size() - i < b.size() - j;
}

// One line's worth: a run's checks that heard the same answer.
struct Folded {
    std::int64_t run = 0;
    std::int64_t checked_at = 0;  // the first check's
    std::string answer;
    std::size_t checks = 0;
    std::vector<std::string> places;  // distinct, UTF-8
};

std::string places_of(Folded& folded) {
    std::vector<std::string>& places = folded.places;
    if (folded.checks <= 1 && places.empty()) return {};
    std::stable_sort(places.begin(), places.end(), place_before);
    std::string text = "  所在位置";
    if (folded.checks > 1) text += "（" + std::to_string(folded.checks) + " 处）";
    for (std::size_t i = 0; i < places.size() && i < kPlacesShown; ++i)
        text += (i == 0 ? "：" : "、") + text::one_line(places[i]);
    if (places.size() > kPlacesShown) text += " 等";
    return text;
}

// Checks come by run, so a run's lines are the last ones made. Checks kept
// before runs were numbered (run 0) cannot be told apart by run: each stays
// a line of its own.
std::vector<Folded> fold(const std::vector<store::Check>& checks) {
    std::vector<Folded> folded;
    std::size_t run_begins = 0;
    for (const store::Check& check : checks) {
        if (folded.empty() || folded.back().run != check.run) run_begins = folded.size();
        std::string answer = answer_of(check);
        auto same = std::find_if(folded.begin() + static_cast<std::ptrdiff_t>(run_begins),
                                 folded.end(), [&](const Folded& f) { return f.answer == answer; });
        if (check.run == 0 || same == folded.end()) {
            folded.push_back({check.run, check.checked_at, std::move(answer), 0, {}});
            same = folded.end() - 1;
        }
        ++same->checks;
        const std::string& place = check.place.str();
        if (!place.empty() &&
            std::find(same->places.begin(), same->places.end(), place) == same->places.end())
            same->places.push_back(place);
    }
    return folded;
}

}  // namespace

CheckHistory check_history(store::Store* store, const std::string& typed_utf8, bool literal) {
    CheckHistory history;
    const TypedQuery query = prepare_query(text::utf8_to_gbk(typed_utf8), literal);
    history.number = text::one_line(typed_utf8);
    if (store != nullptr) {
        for (Folded& f : fold(store->checks_of(query.normalized))) {
            history.lines.push_back(utf8(store::local_date_time(f.checked_at)) + "  " + f.answer +
                                    places_of(f));
        }
    }
    history.found = !history.lines.empty();
    if (!history.found) history.lines.push_back("没有 " + history.number + " 的查询记录");
    return history;
}

}  // namespace stdcheck
