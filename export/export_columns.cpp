/*
 * Gives each of the 24 export columns a UTF-8 title, a JSON key and a cell text read from a Row.
 * The list's own columns come from the row's cells; the rest come from row.details. export_cell
 * yields GBK for every column, and export_cell_utf8 converts it for the writers. index_value turns
 * a 序号 label into an integer for the outputs that want a number.
 */
#include "export/export_columns.h"

#include <algorithm>
#include <array>

#include "batch/answer_note.h"
#include "batch/columns.h"
#include "batch/statuses.h"
#include "store/clock.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace stdcheck {
namespace {

// A shared empty string, so that export_column_title can return a reference that outlives the
// call, and export_cell has an empty text to return.
const std::string kNoText;

}  // namespace

const std::string& export_column_title(int column) {
    // Built once, on the first call. The list's own titles are converted from GBK; every column
    // from kColumnCount on needs its own assignment below, or its title stays empty.
    static const std::array<std::string, kExportColumnCount> titles = [] {
        std::array<std::string, kExportColumnCount> t;
        for (int c = 0; c < kColumnCount; ++c)
            t[static_cast<std::size_t>(c)] = text::gbk_to_utf8(column_title(c));
        t[kExportPublishDate] = "最新发布日期";
        t[kExportPublisher] = "最新发布部门";
        t[kExportEditionStatus] = "本版状态";
        t[kExportReason] = "说明";
        t[kExportUrl] = "查询网址";
        t[kExportSource] = "原文";
        t[kExportPlace] = "来源位置";
        t[kExportPreviousStatus] = "上次状态";
        t[kExportPreviousChecked] = "上次查询日期";
        t[kExportChangeNote] = "变化说明";
        t[kExportAnsweredOn] = "查询日期";
        t[kExportFromStore] = "答案来源";
        t[kExportSiteStatus] = "网站状态";
        t[kExportImplementDate] = "实施日期";
        t[kExportRevision] = "现行年版";
        t[kExportUpcomingNumber] = "即将实施标准";
        t[kExportUpcomingDate] = "即将实施日期";
        t[kExportReplacedBy] = "替代情况";
        t[kExportNote] = "网站说明";
        return t;
    }();
    // An out-of-range column gets the empty kNoText, not an indexing fault.
    if (column < 0 || column >= kExportColumnCount) return kNoText;
    return titles[static_cast<std::size_t>(column)];
}

const char* export_column_key(int column) {
    // The entries must follow ExportColumn order, since the column number indexes them directly.
    static constexpr std::array<const char*, kExportColumnCount> kKeys = {
        "index",
        "number",
        "status",
        "latest_number",
        "latest_title",
        "latest_publish_date",
        "latest_publisher",
        "edition_status",
        "reason",
        "url",
        "source",
        "place",
        "previous_status",
        "previous_checked",
        "change_note",
        "answered_on",
        "from_store",
        "site_status",
        "implement_date",
        "revision",
        "upcoming_number",
        "upcoming_date",
        "replaced_by",
        "note",
    };
    if (column < 0 || column >= kExportColumnCount) return "";
    return kKeys[static_cast<std::size_t>(column)];
}

text::Text export_cell(const Row& row, int column) {
    // The list's own columns come from the row's cells; every later column is read from
    // row.details.
    if (valid_column(column)) return row.cell(column);
    switch (column) {
        case kExportPublishDate:
            return row.details.publish_date;
        case kExportPublisher:
            return row.details.publisher;
        case kExportEditionStatus:
            return row.details.edition_status;
        case kExportReason:
            return row_reason(row);
        case kExportUrl:
            return row.details.url;
        case kExportSource:
            return row.details.source;
        case kExportPlace:
            // The place is stored as UTF-8, so it is converted here to keep export_cell all GBK.
            return text::utf8_to_gbk(row.details.place.str());
        case kExportPreviousStatus:
            return status_text(row.details.previous_status);
        case kExportPreviousChecked:
            // A timestamp of 0 means never checked, and gives an empty cell rather than the date
            // of time zero.
            return row.details.previous_checked_at == 0
                       ? kNoText
                       : store::local_date(row.details.previous_checked_at);
        case kExportChangeNote:
            return row.details.change_note;
        case kExportAnsweredOn:
            return row.details.asked_at == 0 ? kNoText : store::local_date(row.details.asked_at);
        case kExportFromStore:
            // With no answer (asked_at 0) the cell stays empty, whatever from_store holds.
            if (row.details.asked_at == 0) return kNoText;
            return row.details.from_store ? GBK("本地记录") : GBK("网站");
        case kExportSiteStatus:
            return row.details.site_status;
        case kExportImplementDate:
            return row.details.implement_date;
        case kExportRevision:
            return row.details.revision;
        case kExportUpcomingNumber:
            return row.details.upcoming_number;
        case kExportUpcomingDate:
            return row.details.upcoming_date;
        case kExportReplacedBy:
            return replacement_chain(row.details.replaced_by);
        case kExportNote:
            return answer_note(row.details);
        default:
            return kNoText;
    }
}

std::string export_utf8(std::string_view gbk) {
    // ASCII bytes read the same in GBK and UTF-8, so an all-ASCII text such as "GB 1234-2020" is
    // copied unconverted.
    if (std::all_of(gbk.begin(), gbk.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(gbk);
    return text::gbk_to_utf8(gbk);
}

std::string export_cell_utf8(const Row& row, int column) {
    // The place is UTF-8 already, and may name a file GBK cannot spell.
    if (column == kExportPlace) return row.details.place.str();
    return export_utf8(export_cell(row, column));
}

std::optional<std::int64_t> index_value(std::string_view label) {
    // Only spaces are trimmed; a tab or any other byte makes the label fail below. An all-space or
    // empty label gives nullopt.
    const auto first = label.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    label = label.substr(first, label.find_last_not_of(' ') - first + 1);
    // At most 15 digits keeps the value under 10^15, so the loop cannot overflow int64. " 007 "
    // trims to "007" and reads as 7.
    if (label.size() > static_cast<std::size_t>(kMaxIndexDigits)) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : label) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace stdcheck
