/*
 * Builds the extra text shown beside a row's result. answer_notes collects up to four notes from
 * RowDetails. answer_note joins them into one cell. row_explanation puts the row's reason first,
 * and result_reason keeps that reason only for an unknown or failed row. join_note skips empty
 * parts, so a separator never appears twice or at the start.
 */
#include "batch/answer_note.h"

#include "batch/columns.h"
#include "batch/statuses.h"
#include "text/gbk.h"

namespace stdcheck {

text::Text replacement_chain(const std::vector<text::Text>& chain) {
    text::Text out;
    for (const text::Text& number : chain) {
        // The arrow goes only between numbers: one number comes back alone, and an empty chain
        // gives "".
        if (!out.empty()) out += GBK(" → ");
        out += number;
    }
    return out;
}

std::vector<text::Text> answer_notes(const RowDetails& d) {
    std::vector<text::Text> notes;
    if (!d.revision.empty()) notes.push_back(GBK("现行版本为 ") + d.revision);
    if (!d.upcoming_number.empty()) {
        text::Text note = GBK("新版本 ") + d.upcoming_number;
        // A coming edition with no date still gets a note, worded without the date.
        note += d.upcoming_date.empty()
                    ? GBK(" 即将实施")
                    : text::concat_text(GBK(" 将于 "), d.upcoming_date, GBK(" 实施"));
        notes.push_back(std::move(note));
    }
    // A chain holding a single number gives no note at all; it needs two or more.
    if (d.replaced_by.size() > 1) notes.push_back(GBK("替代：") + replacement_chain(d.replaced_by));
    if (!d.partial_replacement.empty()) notes.push_back(d.partial_replacement);
    return notes;
}

namespace {

void join_note(text::Text& out, const text::Text& note) {
    if (note.empty()) return;
    if (!out.empty()) out += GBK("；");
    out += note;
}

}  // namespace

text::Text answer_note(const RowDetails& details) {
    text::Text out;
    for (const text::Text& note : answer_notes(details))
        join_note(out, note);
    return out;
}

text::Text result_reason(Status status, const RowDetails& details) {
    // For example, a kCurrent row whose lookup did not fail gives "", even if its details still
    // hold an old reason.
    return status == Status::kUnknown || details.failure.failed() ? details.reason : text::Text();
}

text::Text row_reason(const Row& row) {
    return result_reason(row.status, row.details);
}

text::Text row_explanation(const Row& row) {
    text::Text out = row_reason(row);
    join_note(out, answer_note(row.details));
    return out;
}

}  // namespace stdcheck
