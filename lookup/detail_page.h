// A standard's detail page on the search site, read for what the result row
// does not say: which editions it replaced and which replaced it (替代情况).
#pragma once

#include <string_view>
#include <vector>

#include "text/text.h"

namespace lookup {

enum class ReplacementKind {
    kReplacedBy,  // "被GB 50016-2014代替": this edition was replaced
    kReplaces,    // "代替GB 50016-2006": this edition replaced those
    kPartial,     // "自2020-01-01起部分条款被GB 55037-2022代替": some clauses replaced
    kOther,       // a statement of no form above, kept as text only
};

// One statement of the 替代情况 field.
struct Replacement {
    ReplacementKind kind = ReplacementKind::kOther;
    std::vector<text::Text> numbers;  // the numbers it names, as written, in order
    text::Text since;                 // a partial replacement's date ("2020-01-01"), else ""
    text::Text statement;             // the statement as written (joined pieces with ";")

    friend bool operator==(const Replacement&, const Replacement&) = default;
};

struct DetailPage {
    // The page holds a 替代情况 field (empty or not): it is a detail page.
    bool has_replacement_field = false;
    text::Text number;            // 标准编号
    text::Text implement_date;    // 实施日期
    text::Text status;            // 标准状态, as written
    text::Text replacement_text;  // 替代情况, as written
    std::vector<Replacement> replacements;

    friend bool operator==(const DetailPage&, const DetailPage&) = default;
};

DetailPage read_detail_page(std::string_view page);

// The statements of a 替代情况 text, separated by ";" (ASCII or full-width).
// A piece with no verb of its own continues the statement before it
// ("代替GB 50016-2006;GB 50045-95" names two numbers it replaced).
std::vector<Replacement> read_replacements(std::string_view field);

// The text that follows `label` ("实施日期：") on the page, up to the end of its
// table row, paragraph or line, tags stripped and "&nbsp;" dropped; "" when
// the label is not there.
text::Text labelled_field(std::string_view page, std::string_view label);

}  // namespace lookup
