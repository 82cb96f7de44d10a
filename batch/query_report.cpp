#include "batch/query_report.h"

#include <string_view>

#include "batch/answer_note.h"
#include "batch/classify.h"
#include "batch/edition_match.h"
#include "batch/row_check.h"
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

text::Text verdict_report(const RowResult& verdict, const text::Text& url) {
    using text::concat_text;
    constexpr std::string_view end = "\r\n\r\n";
    text::Text report;
    if (verdict.status == Status::kCurrent) {
        report = concat_text(GBK("标准状态：现行\r\n\r\n"), GBK("标准编号："),
                             verdict.latest_number, end, GBK("标准名称："), verdict.latest_title,
                             end, GBK("查询结果网页："), url, end);
    } else if (verdict.status == Status::kNone ||
               (verdict.status == Status::kUnknown && verdict.latest_number.empty())) {
        report = concat_text(GBK("状态未知\r\n\r\n"), GBK("请查看查询结果网页："), url, end);
    } else if (verdict.latest_number.empty()) {
        // Abolished with nothing in its place: no edition to name.
        report = concat_text(GBK("标准状态："), status_text(verdict.status), end,
                             GBK("查询结果网页："), url, end);
    } else {
        report =
            concat_text(GBK("标准状态："), status_text(verdict.status), end, GBK("最新标准："),
                        verdict.latest_number, end, GBK("标准名称："), verdict.latest_title, end);
        report +=
            concat_text(GBK("发布日期："), verdict.details.publish_date, end, GBK("发布部门："),
                        verdict.details.publisher, end, GBK("查询结果网页："), url, end);
    }
    for (const text::Text& note : answer_notes(verdict.details))
        report += note + text::Text(end);
    return report;
}

bool unreadable_page(const TypedQuery& query, const lookup::SearchAnswer& answer) {
    return query.typed && answer.http_status > 0 && answer.http_status < 400 &&
           !answer.page.result_page;
}

text::Text report_for(const TypedQuery& query, const lookup::SearchAnswer& answer) {
    if (!query.typed) {
        return query_report(query.normalized, answer.url,
                            query.literal ? answer.page.written_current : answer.page.current);
    }
    if (unreadable_page(query, answer)) {
        return text::concat_text(
            GBK("状态未知\r\n\r\n网站返回的页面无法识别\r\n\r\n请查看查询结果网页："), answer.url,
            "\r\n\r\n");
    }
    // The batch's verdict on the same page, so the tab and the batch agree: a
    // superseded edition reads 有新标准 here too, and the site's further words
    // follow.
    RowResult verdict;
    const EditionMatch match = read_edition(verdict, answer.page, *query.typed);
    if (match.current == nullptr && verdict.status == Status::kUnknown) {
        text::Text report = GBK("状态未知\r\n\r\n");
        if (match.look_alike != nullptr) {
            report += look_alike_note(*match.look_alike) + "\r\n\r\n";
        }
        return report + text::concat_text(GBK("请查看查询结果网页："), answer.url, "\r\n\r\n");
    }
    return verdict_report(verdict, answer.url);
}

}  // namespace stdcheck
