// From the lines and cells a reader found to the rows of the batch list:
// every standard number recognized in them, each with the line or cell it
// came from; or, taken literally, every line as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lists/list_read.h"
#include "text/text.h"

namespace stdcheck {

struct ListedNumber {
    text::Text number;  // GBK: the number as recognized, or the whole line when literal
    text::Text source;  // GBK: the line or cell it stood in
    std::string place;  // UTF-8: "第12行", "外来文件清单!C7"
    int sheet_row = 0;  // 1-based row or record it came from
};

struct ListedNumbers {
    std::vector<ListedNumber> rows;
    // Lines or cells with text but no standard number in them, and where.
    std::size_t skipped = 0;
    std::vector<std::string> skipped_places;  // the first kMaxListNotes of them
};

// `literal`: every entry becomes a row as it stands, blank ones included.
ListedNumbers listed_numbers(const ListRead& read, bool literal);

// "已跳过 3 行（无标准编号）：第4行、第7行、第9行", UTF-8; "" when none was skipped.
std::string describe_skipped(const ListedNumbers& listed);

}  // namespace stdcheck
