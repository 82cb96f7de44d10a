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
    std::string sheet;  // UTF-8: the workbook sheet; "" for other lists
};

struct ListedNumbers {
    std::vector<ListedNumber> rows;
    // Lines or cells with text but no standard number in them, and where.
    std::size_t skipped = 0;
    std::vector<std::string> skipped_places;  // the first kMaxListNotes of them
    // Numbers whose year stood behind a character that could not be read:
    // never checked as undated, but named here ("第3行：GB 50016 后的“?”").
    std::size_t unreadable = 0;
    std::vector<std::string> unreadable_notes;  // UTF-8, the first kMaxListNotes of them
    // More than kMaxListNumbers numbers: `rows` is then empty.
    bool too_many = false;
};

// `literal`: every entry becomes a row as it stands, blank ones included.
// From a document (ListRead::document) each edition cited makes one row, at
// the first place it stood, whatever form each citation takes; and a number
// that a line end broke in two is read across it.
ListedNumbers listed_numbers(const ListRead& read, bool literal);

// One line saying the list holds too many numbers, on the terms of describe
// (lists/list_read.h); "" when it does not.
std::string describe_too_many(const ListedNumbers& listed, const std::string& path);

// What the list left out, in one UTF-8 line: "已跳过 3 处（无标准编号）：第4行、第7行、
// 第9行", and pieces the reader left out as too long or kept with unreadable
// bytes dropped; "" when nothing was.
std::string describe_left_out(const ListRead& read, const ListedNumbers& listed);

}  // namespace stdcheck
