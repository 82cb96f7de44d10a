#include "batch/change_note.h"

#include "batch/answer_note.h"
#include "batch/statuses.h"
#include "store/clock.h"
#include "text/gbk.h"

namespace stdcheck {

PreviousCheck previous_check_of(const store::Check& kept) {
    return {status_of(kept.status), kept.latest_number, kept.checked_at};
}

text::Text change_note(const PreviousCheck& previous, const RowResult& now) {
    const text::Text& status = status_text(now.status);
    const text::Text& before = status_text(previous.status);
    if (previous.checked_at == 0) return {};
    const text::Text when = store::local_date(previous.checked_at);
    const text::Text& latest_number = now.latest_number;
    const text::Text since = text::concat_text(GBK("（上次 "), when, GBK(" 为"), before, GBK("）"));
    // An abolition is news whatever the row showed before.
    if (now.status == Status::kAbolished && now.status != previous.status) return status + since;
    if (!latest_number.empty() && latest_number != previous.latest_number) {
        // A replacement under another number: the way there says more than
        // the new number alone.
        if (now.details.replaced_by.size() > 1)
            return GBK("替代：") + replacement_chain(now.details.replaced_by) + since;
        return text::concat_text(GBK("新版本 "), latest_number, since);
    }
    if (now.status != previous.status) {
        return text::concat_text(GBK("状态由"), before, GBK("变为"), status, GBK("（上次 "), when,
                                 GBK("）"));
    }
    return {};
}

}  // namespace stdcheck
