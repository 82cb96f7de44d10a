// The site's further words on a row, said the same way wherever a row is
// shown: the revision in force, a newer edition coming, the replacements
// followed, a partial replacement.
#pragma once

#include <vector>

#include "batch/row_store.h"
#include "text/text.h"

namespace stdcheck {

// One line each, GBK, in this order; empty when the site said nothing more:
// "现行版本为 2018年版", "新版本 JGJ 130-2026 将于 2027-06-01 实施",
// "替代：GBJ 16-87 → GB 50016-2006 → GB 50016-2014", and the partial
// replacement as the site writes it.
std::vector<text::Text> answer_notes(const RowDetails& details);

// The notes joined by "；" (GBK), for one cell.
text::Text answer_note(const RowDetails& details);

// Why a result reads 未知, or why its lookup failed when it shows the site's
// earlier answer; "" otherwise, so a reason left over from an earlier run
// never explains a row that has since been answered.
text::Text result_reason(Status status, const RowDetails& details);
// The same for a row of the list.
text::Text row_reason(const Row& row);

// The row's 说明: its reason, then its notes, joined by "；" (GBK).
text::Text row_explanation(const Row& row);

// "GBJ 16-87 → GB 50016-2006 → GB 50016-2014" (GBK); "" for no chain.
text::Text replacement_chain(const std::vector<text::Text>& chain);

}  // namespace stdcheck
