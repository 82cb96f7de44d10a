/*
 * Turns a typed query that holds no standard number into search words, and the site's result page
 * into an ordered list of matches and a report. title_words decides whether a text is searched by
 * name. title_matches reads the page's editions and prefers parsed fields over raw cell text.
 * title_report joins the matches, each written by title_match_line, under a heading with the words
 * and the count, or it gives a failure text together with the page URL.
 */
#include "batch/title_search.h"

#include "lookup/extract.h"
#include "numbers/recognize.h"
#include "text/gbk.h"

namespace stdcheck {

namespace {

// Each line is followed by a blank line, in CRLF.
constexpr std::string_view kEnd = "\r\n\r\n";  // ends every line of the report

}  // namespace

std::optional<text::Text> title_words(const text::Text& typed_text) {
    // If any number is recognised, the text goes to the number lookup instead.
    if (!numbers::recognize(typed_text).empty()) return std::nullopt;
    // Titles are cited in 《》; the brackets are no part of the name.
    text::Text words = text::replace_text(text::replace_text(typed_text, GBK("《")), GBK("》"));
    // Tabs and line breaks are never part of a GBK character.
    for (char& c : words)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    // Trimming comes after the breaks become spaces, so a text holding only brackets and line
    // breaks ends up empty.
    words = text::trim_text(words);
    if (words.empty()) return std::nullopt;
    return words;
}

std::vector<TitleMatch> title_matches(const lookup::SearchPage& page) {
    std::vector<TitleMatch> matches;
    std::vector<bool> in_force;
    for (const lookup::ListedEdition& e : page.editions) {
        TitleMatch m;
        // Parsed fields win, and the raw cell text is the fallback.
        m.number = e.fields.number.empty() ? e.cells.number : e.fields.number;
        m.title = e.fields.title.empty() ? e.cells.title : e.fields.title;
        // Status is chosen in this order: the site's own cell word, then 现行 for a current edition,
        // then the word site_status_word gives for e.status.
        m.status = !e.cells.site_status.empty() ? e.cells.site_status
                   : e.current()                ? lookup::status_current()
                                                : lookup::site_status_word(e.status);
        m.implement_date = e.cells.implement_date;
        // A skipped row adds nothing to in_force either, which keeps the two vectors
        // index-aligned.
        if (m.number.empty() && m.title.empty()) continue;  // a row that names nothing
        in_force.push_back(e.current() || m.status == lookup::status_current());
        matches.push_back(std::move(m));
    }
    std::vector<TitleMatch> ordered;
    // Two passes make a stable partition: page order [作废 A, 现行 B, 现行 C] gives [B, C, A].
    for (const bool current : {true, false}) {
        for (std::size_t i = 0; i < matches.size(); ++i)
            if (in_force[i] == current) ordered.push_back(matches[i]);
    }
    return ordered;
}

text::Text title_match_line(const TitleMatch& match) {
    text::Text line = text::concat_text(match.number, GBK("　"), match.title);
    if (!match.status.empty()) line += text::concat_text(GBK("　"), match.status);
    if (!match.implement_date.empty())
        line += text::concat_text(GBK("　实施日期："), match.implement_date);
    return line;
}

text::Text title_report(const text::Text& words, const PageAnswer& answer) {
    using text::concat_text;
    const text::Text& url = answer.answer.url;
    // A failed search lists no matches, only why it failed and the page.
    if (answer.failure.failed()) {
        return concat_text(GBK("状态未知\r\n\r\n"), failure_text(answer.failure), kEnd,
                           GBK("请查看查询结果网页："), url, kEnd);
    }
    const std::vector<TitleMatch> matches = title_matches(*answer.answer.page);
    if (matches.empty()) {
        return concat_text(GBK("按名称“"), words, GBK("”没有找到标准"), kEnd,
                           GBK("请查看查询结果网页："), url, kEnd);
    }
    text::Text report = concat_text(GBK("按名称“"), words, GBK("”找到 "),
                                    text::int_to_text(static_cast<std::int32_t>(matches.size())),
                                    GBK(" 项标准："), kEnd);
    for (const TitleMatch& m : matches)
        report += concat_text(title_match_line(m), kEnd);
    return report + concat_text(GBK("查询结果网页："), url, kEnd);
}

}  // namespace stdcheck
