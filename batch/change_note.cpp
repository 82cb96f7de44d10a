#include "batch/change_note.h"

#include "store/clock.h"
#include "text/gbk.h"

namespace stdcheck {

text::Text change_note(const store::Check& previous, const text::Text& status,
                       const text::Text& latest_number) {
    if (previous.checked_at == 0) return {};
    const text::Text when = store::local_date(previous.checked_at);
    if (!latest_number.empty() && latest_number != previous.latest_number) {
        return text::concat_text(GBK("新版本 "), latest_number, GBK("（上次 "), when, GBK(" 为"),
                                 previous.status, GBK("）"));
    }
    if (status != previous.status) {
        return text::concat_text(GBK("状态由"), previous.status, GBK("变为"), status,
                                 GBK("（上次 "), when, GBK("）"));
    }
    return {};
}

}  // namespace stdcheck
