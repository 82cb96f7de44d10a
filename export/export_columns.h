// The columns every export writes, in order, and how each is read from a row:
// one place, so the spreadsheet, the CSV file and the JSON keys agree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batch/columns.h"
#include "batch/row_store.h"
#include "text/text.h"

namespace stdcheck {

// The first five are the list's own columns, read straight from its cells.
enum ExportColumn : int {
    kExportIndex = kColumnIndex,                // 序号
    kExportNumber = kColumnNumber,              // 待查标准编号
    kExportStatus = kColumnStatus,              // 是否现行
    kExportLatestNumber = kColumnLatestNumber,  // 最新标准编号
    kExportLatestTitle = kColumnLatestTitle,    // 最新标准名称
    kExportPublishDate = kColumnCount,          // 最新发布日期
    kExportPublisher,                           // 最新发布部门
    kExportEditionStatus,                       // 本版状态
    kExportReason,  // 说明: why a 未知 row is unknown, empty otherwise
    kExportUrl,     // 查询网址
    // Where the number came from, and how this check compares with the last.
    kExportSource,           // 原文: the line or cell the number was read from
    kExportPlace,            // 来源位置: "第12行", "外来文件清单!C7"
    kExportPreviousStatus,   // 上次状态
    kExportPreviousChecked,  // 上次查询日期: YYYY-MM-DD, local; empty when never checked
    kExportChangeNote,       // 变化说明
    kExportAnsweredOn,       // 查询日期: the date the site gave the answer
    kExportFromStore,        // 答案来源: 网站 or 本地记录; empty with no answer
    // What the site says beyond the status; last, so the columns before keep
    // their places for the scripts that read them.
    kExportSiteStatus,  // 网站状态: the typed edition's own word on the site (现行, 作废 ...)
    kExportImplementDate,   // 实施日期 of the latest edition
    kExportRevision,        // 现行年版: "2018年版"
    kExportUpcomingNumber,  // 即将实施标准
    kExportUpcomingDate,    // 即将实施日期
    kExportReplacedBy,      // 替代情况: the chain; an array in JSON
    kExportNote,            // 网站说明: the row's notes, as every output says them
};
constexpr int kExportColumnCount = 24;
static_assert(kExportNote + 1 == kExportColumnCount);

// The column's title, UTF-8. The first five are the list's own titles.
const std::string& export_column_title(int column);

// The column's key in a JSON object ("number", "reason", ...); "" for a
// column that does not exist.
const char* export_column_key(int column);

// The row's text in that column, GBK; "" for a column that does not exist.
text::Text export_cell(const Row& row, int column);

// The same, UTF-8; a byte sequence that is not GBK becomes U+FFFD.
std::string export_cell_utf8(const Row& row, int column);

// GBK to UTF-8 without iconv for the all-ASCII texts most cells are.
std::string export_utf8(std::string_view gbk);

// Integers past this many digits are not exact in a spreadsheet's doubles nor
// in the JavaScript that reads most JSON; no list is that long.
constexpr int kMaxIndexDigits = 15;

// A 序号 label read as an integer: ASCII digits, spaces around them ignored,
// at most kMaxIndexDigits of them; nullopt for anything else.
std::optional<std::int64_t> index_value(std::string_view label);

}  // namespace stdcheck
