#include "batch/check_history.h"

#include "batch/edition_match.h"
#include "store/clock.h"
#include "text/codepage.h"
#include "text/one_line.h"

namespace stdcheck {

namespace {

std::string utf8(const text::Text& gbk) {
    return text::one_line(text::gbk_to_utf8(gbk));
}

std::string line_of(const store::Check& check) {
    std::string line = utf8(store::local_date_time(check.checked_at)) + "  " + utf8(check.status);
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

}  // namespace

CheckHistory check_history(store::Store* store, const std::string& typed_utf8, bool literal) {
    CheckHistory history;
    const TypedQuery query = prepare_query(text::utf8_to_gbk(typed_utf8), literal);
    history.number = text::one_line(typed_utf8);
    if (store != nullptr) {
        for (const store::Check& check : store->checks_of(query.normalized))
            history.lines.push_back(line_of(check));
    }
    history.found = !history.lines.empty();
    if (!history.found) history.lines.push_back("没有 " + history.number + " 的查询记录");
    return history;
}

}  // namespace stdcheck
