#include "batch/change_note.h"

#include "batch/answer_note.h"
#include "batch/edition_match.h"
#include "batch/statuses.h"
#include "numbers/standard_number.h"
#include "store/clock.h"
#include "text/gbk.h"

namespace stdcheck {

PreviousCheck previous_check_of(const store::Check& kept) {
    return {status_of(kept.status), kept.latest_number, kept.checked_at,
            kept.upcoming_number,   kept.upcoming_date, kept.upcoming_known};
}

namespace {

// The revision the site now names for the same dated edition it named
// before, when only that changed ("2018年版"); "" otherwise.
text::Text new_revision(const text::Text& before, const text::Text& now) {
    const auto was = numbers::parse_site_number(before);
    const auto is = numbers::parse_site_number(now);
    if (!was || !is || !same_dated_edition(*was, *is) || is->revision.empty() ||
        was->revision.year == is->revision.year)
        return {};
    return numbers::revision_text(is->revision);
}

// What became of the edition coming, as the earlier check and now list it.
text::Text upcoming_change(const PreviousCheck& previous, const RowResult& now,
                           const text::Text& when) {
    if (!previous.upcoming_known) return {};
    const text::Text& was = previous.upcoming_number;
    const text::Text& is = now.details.upcoming_number;
    const text::Text& date = now.details.upcoming_date;
    if (is == was) {
        if (is.empty() || date == previous.upcoming_date) return {};
        return text::concat_text(is, GBK(" 的实施日期由 "), previous.upcoming_date, GBK(" 改为 "),
                                 date);
    }
    if (!is.empty()) {
        const text::Text coming =
            date.empty() ? GBK(" 即将实施") : text::concat_text(GBK(" 将于 "), date, GBK(" 实施"));
        return text::concat_text(GBK("新版本 "), is, coming, GBK("（上次 "), when,
                                 GBK(" 未列出）"));
    }
    // The coming edition came into force: the new edition says it.
    if (was == now.latest_number) return {};
    return text::concat_text(GBK("即将实施的 "), was, GBK(" 已不再列出（上次 "), when,
                             GBK(" 列出）"));
}

void join(text::Text& out, const text::Text& note) {
    if (note.empty()) return;
    if (!out.empty()) out += GBK("；");
    out += note;
}

}  // namespace

text::Text change_note(const PreviousCheck& previous, const RowResult& now) {
    if (previous.checked_at == 0) return {};
    const text::Text& status = status_text(now.status);
    const text::Text& before = status_text(previous.status);
    const text::Text when = store::local_date(previous.checked_at);
    const text::Text& latest_number = now.latest_number;
    const text::Text since = text::concat_text(GBK("（上次 "), when, GBK(" 为"), before, GBK("）"));
    text::Text note;
    if (now.status == Status::kAbolished && now.status != previous.status) {
        // An abolition is news whatever the row showed before.
        note = status + since;
    } else if (!latest_number.empty() && latest_number != previous.latest_number) {
        // A replacement under another number: the way there says more than
        // the new number alone; a new 年版 of the same edition, that alone.
        const text::Text revision = new_revision(previous.latest_number, latest_number);
        if (now.details.replaced_by.size() > 1) {
            note = GBK("替代：") + replacement_chain(now.details.replaced_by) + since;
        } else if (!revision.empty() && now.status == previous.status) {
            note = text::concat_text(GBK("现行版本改为 "), revision, GBK("（上次 "), when,
                                     GBK(" 为 "), previous.latest_number, GBK("）"));
        } else {
            note = text::concat_text(GBK("新版本 "), latest_number, since);
        }
    } else if (now.status != previous.status) {
        note = text::concat_text(GBK("状态由"), before, GBK("变为"), status, GBK("（上次 "), when,
                                 GBK("）"));
    }
    join(note, upcoming_change(previous, now, when));
    return note;
}

}  // namespace stdcheck
