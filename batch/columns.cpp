/*
 * Maps a column number to its GBK title. kColumnLatestTitle, and any number not matched above it,
 * gets 最新标准名称.
 */
#include "batch/columns.h"

#include "text/gbk.h"

namespace stdcheck {

const text::Text& column_title(int column) {
    switch (column) {
        case kColumnIndex:
            return GBK("序号");
        case kColumnNumber:
            return GBK("待查标准编号");
        case kColumnStatus:
            return GBK("是否现行");
        case kColumnLatestNumber:
            return GBK("最新标准编号");
        default:
            return GBK("最新标准名称");
    }
}

}  // namespace stdcheck
