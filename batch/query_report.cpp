#include "batch/query_report.h"

#include <string_view>

#include "batch/classify.h"
#include "batch/edition_match.h"
#include "lookup/normalize.h"
#include "text/gbk.h"

namespace stdcheck {

text::Text query_report(const text::Text& normalized_number, const text::Text& url,
                        const lookup::LookupResult& result) {
    using text::concat_text;
    constexpr std::string_view end = "\r\n\r\n";  // ends every labelled line
    if (!text::text_equal(result.status, lookup::status_current())) {
        return concat_text(GBK("状态未知\r\n\r\n"), GBK("请查看查询结果网页："), url, end);
    }
    text::Text report;
    if (same_edition(result.number, normalized_number)) {
        report = concat_text(GBK("标准状态：现行\r\n\r\n"), GBK("标准编号："), result.number, end,
                             GBK("标准名称："), result.title, end);
    } else {
        report = concat_text(GBK("标准状态：未知\r\n\r\n"), GBK("最新标准："), result.number, end,
                             GBK("标准名称："), result.title, end);
        report += concat_text(GBK("发布日期："), result.publish_date, end, GBK("发布部门："),
                              result.publisher, end);
    }
    return report + concat_text(GBK("查询结果网页："), url, end);
}

bool unreadable_page(const TypedQuery& query, const lookup::SearchAnswer& answer) {
    return query.typed && answer.http_status > 0 && answer.http_status < 400 &&
           !answer.page.result_page;
}

text::Text report_for(const TypedQuery& query, const lookup::SearchAnswer& answer) {
    if (!query.typed) return query_report(query.normalized, answer.url, answer.page.current);
    if (unreadable_page(query, answer)) {
        return text::concat_text(
            GBK("状态未知\r\n\r\n网站返回的页面无法识别\r\n\r\n请查看查询结果网页："), answer.url,
            "\r\n\r\n");
    }
    const EditionMatch match = match_current_edition(answer.page, *query.typed);
    if (match.current == nullptr) {
        text::Text report = GBK("状态未知\r\n\r\n");
        if (match.look_alike != nullptr) {
            report += look_alike_note(*match.look_alike) + "\r\n\r\n";
        }
        return report + text::concat_text(GBK("请查看查询结果网页："), answer.url, "\r\n\r\n");
    }
    lookup::LookupResult current = match.current->fields;
    current.status = lookup::status_current();
    // The report's 现行 lines go with the typed edition being the current one
    // (or no edition typed); it compares by the normalized numbers.
    if (classify_edition(*query.typed, current.number) == Status::kCurrent) {
        text::Text own = current.number;
        return query_report(lookup::normalize_number(own), answer.url, current);
    }
    return query_report(query.normalized, answer.url, current);
}

}  // namespace stdcheck
