#include <memory>
#include <string_view>

#include "core/classify.h"
#include "core/handlers.h"
#include "core/serving_wait.h"
#include "lookup/normalize.h"
#include "lookup/search.h"
#include "text/gbk.h"

namespace core {

void run_single_query(EditBox& number_box, EditBox& report_box,
                      const std::function<bool()>& abandon) {
    using text::concat_text;
    constexpr std::string_view end = "\r\n\r\n";  // ends every labelled line
    set_control_text(report_box, "\r\n");
    Text number = get_control_text(number_box);
    const Text keyword = lookup::search_keyword(number);
    // The URL of this lookup itself: a batch running meanwhile replaces
    // last_search_url with its own rows' URLs.
    // The lookup runs beside the window thread, which keeps serving events;
    // when the caller gives up meanwhile (the window closed), the lookup is
    // left to end unwatched and nothing is written.
    struct Lookup {
        Text keyword;
        Text url;
        lookup::LookupResult result;
    };
    auto job = std::make_shared<Lookup>();
    job->keyword = keyword;
    if (!run_serving_events(
            [job] { job->result = lookup::lookup_standard(job->keyword, &job->url); },
            [&abandon] { return abandon && abandon(); })) {
        return;
    }
    const Text& url = job->url;
    const lookup::LookupResult& result = job->result;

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
