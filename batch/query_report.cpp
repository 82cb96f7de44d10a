#include "batch/query_report.h"

#include <string_view>

#include "batch/classify.h"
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

}  // namespace stdcheck
