#include <string_view>

#include "core/classify.h"
#include "core/handlers.h"
#include "lookup/normalize.h"
#include "lookup/search.h"
#include "text/gbk.h"

namespace core {

void run_single_query(EditBox& number_box, EditBox& report_box) {
    using text::concat_text;
    constexpr std::string_view end = "\r\n\r\n";  // ends every labelled line
    set_control_text(report_box, "\r\n");
    Text number = get_control_text(number_box);
    const Text keyword = lookup::search_keyword(number);
    // The URL of this lookup itself: a batch running meanwhile replaces
    // last_search_url with its own rows' URLs.
    Text url;
    const lookup::LookupResult result = lookup::lookup_standard(keyword, &url);

    if (!text::text_equal(result.status, lookup::status_current())) {
        append_edit_text(report_box, GBK("状态未知\r\n\r\n"));
        append_edit_text(report_box, concat_text(GBK("请查看查询结果网页："), url, end));
        return;
    }
    if (same_edition(result.number, number)) {
        append_edit_text(report_box, GBK("标准状态：现行\r\n\r\n"));
        append_edit_text(report_box, concat_text(GBK("标准编号："), result.number, end));
        append_edit_text(report_box, concat_text(GBK("标准名称："), result.title, end));
    } else {
        append_edit_text(report_box, GBK("标准状态：未知\r\n\r\n"));
        append_edit_text(report_box, concat_text(GBK("最新标准："), result.number, end));
        append_edit_text(report_box, concat_text(GBK("标准名称："), result.title, end));
        append_edit_text(report_box, concat_text(GBK("发布日期："), result.publish_date, end));
        append_edit_text(report_box, concat_text(GBK("发布部门："), result.publisher, end));
    }
    append_edit_text(report_box, concat_text(GBK("查询结果网页："), url, end));
}

}  // namespace core
