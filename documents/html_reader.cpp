// An HTML page's text: tags stripped, references decoded, a passage per block
// element and one per row of a table. Markup is scanned, never built into a
// tree, so no depth of nesting costs memory.
#include <algorithm>
#include <array>
#include <string>

#include "documents/documents.h"
#include "documents/html_charset.h"
#include "documents/passage_builder.h"
#include "documents/places.h"
#include "text/codepage.h"
#include "text/utf8.h"

namespace documents {
namespace {

// Names longer than this are never compared with the element lists: markup() consumes such a tag
// without effect, and no long name is copied into a string.
constexpr std::size_t kMaxTagName = 16;

// Elements that end the passage before them and start a new one.
constexpr std::array<std::string_view, 32> kBlocks{
    "address", "article", "aside", "blockquote", "body",   "br",      "caption", "center",
    "dd",      "div",     "dl",    "dt",         "footer", "form",    "h1",      "h2",
    "h3",      "h4",      "h5",    "h6",         "header", "hr",      "html",    "li",
    "main",    "nav",     "ol",    "p",          "pre",    "section", "ul",      "tbody"};
// Elements whose content is not text of the document.
// A <head> is left to its parts: its closing tag may be left out.
constexpr std::array<std::string_view, 5> kSkipped{"script", "style", "title", "template",
                                                   "noscript"};

// Linear search, generic so that it serves both kBlocks and kSkipped despite their different array
// sizes.
bool is_one_of(std::string_view name, const auto& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// ASCII only: bytes at 0x80 and above (parts of GBK or UTF-8 characters) pass unchanged, so
// multi-byte text is never altered.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Case-insensitive search for an ASCII `needle` (lowercase) from `from`.
std::size_t find_ascii(std::string_view hay, std::string_view needle, std::size_t from) {
    // Only positions holding '<' are tried, so `needle` must itself begin with '<', as the "</" +
    // name passed by markup() does.
    for (std::size_t at = hay.find('<', from); at != std::string_view::npos;
         at = hay.find('<', at + 1)) {
        // Fewer bytes remain than the needle holds, so neither this '<' nor any later one can
        // match.
        if (hay.size() - at < needle.size()) return std::string_view::npos;
        bool same = true;
        for (std::size_t k = 0; k < needle.size() && same; ++k)
            same = lower(hay[at + k]) == needle[k];
        if (same) return at;
    }
    return std::string_view::npos;
}

// The '>' that closes the tag opened at `from`, past quoted attribute values.
std::size_t tag_end(std::string_view html, std::size_t from) {
    // Holds the quote character of an open attribute value, or 0 outside one. In `<a title="x>y">`
    // the first '>' is passed over and the last one returned; an unclosed quote runs to the end,
    // giving npos.
    char quote = 0;
    for (std::size_t i = from; i < html.size(); ++i) {
        const char c = html[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

class HtmlReader {
  public:
    // `gbk` says the text bytes still need converting from GBK; other charsets reach here already
    // as UTF-8. `html` is viewed, not copied, so its buffer must outlive run().
    HtmlReader(std::string_view html, bool gbk, Read& read)
        : html_(html), gbk_(gbk), builder_(read) {}

    void run() {
        std::size_t at = 0;
        // Stops once the builder is full: the document cap was passed and the Read already holds
        // the error, so scanning further would be wasted.
        while (at < html_.size() && !builder_.full()) {
            const std::size_t open = html_.find('<', at);
            // With no '<' left, npos as the length takes all the remaining text.
            add_text(html_.substr(at, open == std::string_view::npos ? open : open - at));
            if (open == std::string_view::npos) break;
            at = markup(open);
        }
        // Files the text after the last block tag, such as a page with no closing </p> or </body>.
        end_passage();
    }

  private:
    // Handles the markup at `open` ('<'); returns where text resumes.
    std::size_t markup(std::size_t open) {
        const std::string_view rest = html_.substr(open);
        if (rest.starts_with("<!--")) {
            // A comment with no "-->" swallows the rest of the page.
            const std::size_t end = html_.find("-->", open + 4);
            return end == std::string_view::npos ? html_.size() : end + 3;
        }
        const bool closing = rest.size() > 1 && rest[1] == '/';
        const std::size_t name_at = open + (closing ? 2 : 1);
        // Markup needs '!', '?', a letter, or '/' plus a letter after the '<'. Otherwise the '<'
        // is text: "a < b" keeps its "<".
        if (rest.size() < 2 ||
            !(rest[1] == '!' || rest[1] == '?' || is_letter(rest[1]) ||
              (closing && name_at < html_.size() && is_letter(html_[name_at])))) {
            builder_.add("<");  // a lone '<' is text
            return open + 1;
        }
        std::size_t name_end = name_at;
        // A name is ASCII letters and digits only, so "<h1 class=x>" gives "h1".
        while (name_end < html_.size() && is_name_char(html_[name_end]))
            ++name_end;
        const std::size_t end = tag_end(html_, name_end);
        // A tag that never closes ends the page: nothing after its '<' is read.
        if (end == std::string_view::npos) return html_.size();
        // Doctypes, "<!...>" declarations, "<?...?>" instructions and over-long names are consumed
        // without touching the passages.
        if (rest[1] == '!' || rest[1] == '?' || name_end - name_at > kMaxTagName) return end + 1;

        std::string name(html_.substr(name_at, name_end - name_at));
        std::transform(name.begin(), name.end(), name.begin(), lower);
        if (!closing && is_one_of(name, kSkipped)) {
            // Resumes at the '<' of the skipped element's closing tag, so its content is never
            // read as text. That tag is then scanned as ordinary markup and changes nothing. With
            // no closing tag the rest of the page is dropped.
            const std::size_t close = find_ascii(html_, "</" + name, end + 1);
            return close == std::string_view::npos ? html_.size() : close;
        }
        tag(name, closing);
        return end + 1;
    }

    void tag(std::string_view name, bool closing) {
        // table_depth_ counts nested tables, but only the outermost one is numbered and has its
        // rows counted. A stray </table> outside any table is ignored. Closing the outermost table
        // files its last row's passage while table mode still holds.
        if (name == "table") {
            if (closing) {
                if (table_depth_ == 0) return;
                if (table_depth_ == 1) end_passage();
                --table_depth_;
            } else {
                // Only the opening of an outermost table starts a new table number and resets the
                // row count; a nested opening just deepens.
                if (table_depth_++ == 0) {
                    end_passage();
                    ++tables_;
                    row_ = 0;
                }
            }
        } else if (table_depth_ > 0) {
            // Both <tr> and </tr> of the outermost table end the row's passage, so text between
            // rows is filed on its own; only the opening tag counts a row.
            if (table_depth_ == 1 && name == "tr") {
                end_passage();
                if (!closing) ++row_;
            } else if (name == "td" || name == "th" || name == "tr" || is_one_of(name, kBlocks)) {
                // A table within a cell stays part of the outer table's row.
                builder_.add_space();
            }
        } else if (is_one_of(name, kBlocks) || name == "tr" || name == "td" || name == "th") {
            // Outside tables, a stray row or cell tag ends a passage like a block element.
            end_passage();
        }
    }

    void add_text(std::string_view raw) {
        std::size_t at = 0;
        // Stops once the passage is at its cap, so no more of a long run is converted.
        while (at < raw.size() && !builder_.saturated()) {
            const std::size_t amp = raw.find('&', at);
            add_encoded(builder_, raw.substr(at, amp == std::string_view::npos ? amp : amp - at),
                        gbk_);
            if (amp == std::string_view::npos) return;
            std::size_t length = 0;
            const std::string decoded = decode_reference(raw.substr(amp), length);
            // No reference opens at this '&', so it stays as text and the scan goes on from the
            // next byte.
            if (length == 0) {
                builder_.add("&");
                at = amp + 1;
            } else {
                builder_.add(decoded);
                at = amp + length;
            }
        }
    }

    void end_passage() {
        if (table_depth_ > 0) {
            // Text before the table's first row (a caption, say) has row_ 0 and gets only the
            // table's place, e.g. "表2"; the third row of table 2 gets row_place(2, 3).
            builder_.finish(row_ > 0 ? row_place(tables_, row_) : "表" + std::to_string(tables_));
        } else if (builder_.finish(paragraph_place(paragraphs_ + 1))) {
            ++paragraphs_;
        }
    }

    std::string_view html_;
    bool gbk_;
    PassageBuilder builder_;
    // Nesting depth of open <table> tags.
    int table_depth_ = 0;
    // Outermost tables seen so far; numbers their passages.
    int tables_ = 0;
    // Rows opened in the current outermost table; 0 before the first one.
    int row_ = 0;
    // Passages filed outside tables.
    int paragraphs_ = 0;
};

}  // namespace

// The charset comes from the bytes, and the byte order mark is cut off. UTF-16 and Big5 are turned
// into UTF-8 before scanning. GBK is scanned raw and converted a text run at a time, so markup is
// found by its ASCII bytes either way. A page that yields no passage ends as a failure through
// require_text.
Read read_html(std::string_view bytes) {
    Read read;
    if (bytes.empty()) return fail(read, "空文件");
    std::size_t bom = 0;
    const Charset charset = html_charset(bytes, bom);
    const std::string_view body = bytes.substr(bom);
    if (charset == Charset::kUtf16Le || charset == Charset::kUtf16Be) {
        const std::string utf8 = text::utf16_to_utf8(body, charset == Charset::kUtf16Be);
        HtmlReader(utf8, false, read).run();
    } else if (charset == Charset::kBig5) {
        HtmlReader(html_to_utf8(body, charset), false, read).run();
    } else {
        HtmlReader(body, charset == Charset::kGbk, read).run();
    }
    return require_text(read);
}

}  // namespace documents
