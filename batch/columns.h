// The batch list's five columns: their numbers and titles.
#pragma once

#include "text/text.h"

namespace stdcheck {

enum Column : int {
    kColumnIndex = 0,         // "序号": the line number from the import
    kColumnNumber = 1,        // "待查标准编号": the number to check
    kColumnStatus = 2,        // "是否现行": 现行 / 有新标准 / 未知
    kColumnLatestNumber = 3,  // "最新标准编号"
    kColumnLatestTitle = 4,   // "最新标准名称"
};
constexpr int kColumnCount = 5;

inline bool valid_column(int column) {
    return column >= 0 && column < kColumnCount;
}

// The column's title, in GBK.
const text::Text& column_title(int column);

}  // namespace stdcheck
