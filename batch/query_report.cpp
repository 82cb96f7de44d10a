/*
 * Answers one typed query through the engine and writes its report. answer_query sends text with
 * no standard number to a title search and anything else to check_standard. A number answer goes
 * to number_report, which reports a typed query by its verdict and any other by the page's current
 * entry through query_report. Each labelled line ends in kEnd, and the first kEnd also marks where
 * a reason line is spliced in after the status line.
 */
#include "batch/query_report.h"

#include <string_view>

#include "batch/answer_note.h"
#include "batch/classify.h"
#include "batch/edition_match.h"
#include "text/gbk.h"

namespace stdcheck {

namespace {

constexpr std::string_view kEnd = "\r\n\r\n";  // ends every labelled line

// The reason line a report carries after its status line, or "".
text::Text reason_line(const RowResult& result) {
    // No reason means no line, so a report without one keeps its plain layout.
    const text::Text reason = result_reason(result.status, result.details);
    return reason.empty() ? text::Text() : reason + text::Text(kEnd);
}

}  // namespace

text::Text query_report(const text::Text& normalized_number, const text::Text& url,
                        const lookup::LookupResult& result) {
    using text::concat_text;
    // Anything but the site's current status, not found included, gives the short form with only
    // the page to look at.
    if (!text::text_equal(result.status, lookup::status_current())) {
        return concat_text(GBK("状态未知\r\n\r\n"), GBK("请查看查询结果网页："), url, kEnd);
    }
    text::Text report;
    // Only the typed edition reads 现行; a different current edition reads 未知 yet names that edition
    // with its date and department.
    if (same_edition(result.number, normalized_number)) {
        report = concat_text(GBK("标准状态：现行\r\n\r\n"), GBK("标准编号："), result.number, kEnd,
                             GBK("标准名称："), result.title, kEnd);
    } else {
        report = concat_text(GBK("标准状态：未知\r\n\r\n"), GBK("最新标准："), result.number, kEnd,
                             GBK("标准名称："), result.title, kEnd);
        report += concat_text(GBK("发布日期："), result.publish_date, kEnd, GBK("发布部门："),
                              result.publisher, kEnd);
    }
    return report + concat_text(GBK("查询结果网页："), url, kEnd);
}

text::Text verdict_report(const RowResult& verdict, const text::Text& url) {
    using text::concat_text;
    const text::Text reason = reason_line(verdict);
    text::Text report;
    // kNone, or kUnknown with no edition named, takes the short form. Another status with no
    // edition named is the abolished form. The rest name the latest edition in full.
    if (verdict.status == Status::kCurrent) {
        report = concat_text(GBK("标准状态：现行\r\n\r\n"), reason, GBK("标准编号："),
                             verdict.latest_number, kEnd, GBK("标准名称："), verdict.latest_title,
                             kEnd, GBK("查询结果网页："), url, kEnd);
    } else if (verdict.status == Status::kNone ||
               (verdict.status == Status::kUnknown && verdict.latest_number.empty())) {
        report =
            concat_text(GBK("状态未知\r\n\r\n"), reason, GBK("请查看查询结果网页："), url, kEnd);
    } else if (verdict.latest_number.empty()) {
        // Abolished with nothing in its place: no edition to name.
        report = concat_text(GBK("标准状态："), status_text(verdict.status), kEnd, reason,
                             GBK("查询结果网页："), url, kEnd);
    } else {
        report = concat_text(GBK("标准状态："), status_text(verdict.status), kEnd, reason,
                             GBK("最新标准："), verdict.latest_number, kEnd, GBK("标准名称："),
                             verdict.latest_title, kEnd);
        report +=
            concat_text(GBK("发布日期："), verdict.details.publish_date, kEnd, GBK("发布部门："),
                        verdict.details.publisher, kEnd, GBK("查询结果网页："), url, kEnd);
    }
    // Notes follow the page line, one per entry that answer_notes gives.
    for (const text::Text& note : answer_notes(verdict.details))
        report += note + text::Text(kEnd);
    return report;
}

namespace {

// A number answered: the written report when the number is taken as written
// or holds no recognized standard number (with why it reads 未知, unless
// literal), else the verdict's.
text::Text number_report(const TypedQuery& query, const StandardAnswer& answer) {
    const RowResult& result = answer.result;
    if (query.typed) return verdict_report(result, result.details.url);
    lookup::LookupResult none;
    none.status = lookup::status_not_found();
    // With no page, a not-found result takes query_report's short form. A literal query reads
    // written_current; others read current.
    const lookup::LookupResult& current = !answer.page    ? none
                                          : query.literal ? answer.page->written_current
                                                          : answer.page->current;
    text::Text report = query_report(query.normalized, result.details.url, current);
    if (query.literal) return report;
    // Why, right after the status line.
    if (const text::Text reason = reason_line(result); !reason.empty())
        report.insert(report.find(kEnd) + kEnd.size(), reason);
    return report;
}

}  // namespace

QueryOutcome answer_query(BatchRun& run, const text::Text& typed, bool literal) {
    QueryOutcome out;
    const TypedQuery query = prepare_query(typed, literal);
    // A literal query is never searched as a title.
    out.title = literal ? std::nullopt : title_words(typed);
    if (out.title) {
        const std::optional<PageAnswer> page = title_page(run, *out.title);
        // No page means the run stopped before the site was asked, so the report stays empty.
        if (!page) {
            out.stopped = true;
            return out;
        }
        out.report = title_report(*out.title, *page);
        if (page->failure.failed()) {
            out.unanswered = failure_text(page->failure);
        } else {
            out.matches = title_matches(*page->answer.page);
        }
        return out;
    }
    const std::optional<StandardAnswer> answer = check_standard(run, query);
    if (!answer) {
        out.stopped = true;
        return out;
    }
    out.report = number_report(query, *answer);
    // A failed lookup still gets its report, and unanswered holds the row's reason as well.
    if (answer->result.details.failure.failed()) out.unanswered = answer->result.details.reason;
    return out;
}

}  // namespace stdcheck
