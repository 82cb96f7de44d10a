// The text of a design document (Word, PDF, HTML or plain text) as passages
// in the document's order, each with the place it stood, for the recognition
// of the standards the document cites.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace documents {

// One paragraph, table row, page line or block: its text with whitespace runs
// made one space, never empty.
struct Passage {
    text::Text text;  // GBK
    // UTF-8: "第12段", "表2 第3行", "第5页", "第7行", "页眉", "脚注3"
    std::string place;
    // Bytes in it read as no character of the document's charset, each now a
    // "?": what stood there (a number, perhaps) is said to be unreadable.
    bool unreadable = false;
};

struct Read {
    std::vector<Passage> passages;
    std::string error;  // one UTF-8 clause, "" when the document was read
    int cut = 0;        // passages longer than kMaxPassage, kept cut short
    bool ok() const { return error.empty(); }
};

// Where a Word body's passages stand in word/document.xml, for marking its
// text there without changing it.
struct DocxRun {
    std::int64_t begin = 0;  // the run element's '<' in the part
    std::int64_t end = 0;    // past its end tag
    int paragraph = 0;       // the paragraph element it lies in, innermost, in document order
    // Its properties (<w:rPr>...</w:rPr>), which a piece split off it takes
    // along; empty when it has none.
    std::int64_t properties_begin = 0;
    std::int64_t properties_end = 0;
};
// Where one byte of a passage's text came from.
struct DocxOrigin {
    // The run its character stands in, an index in DocxLayout::runs; -1 for
    // a space put in (between cells, for a tab) and for text outside the body
    // (a header, a footnote).
    int run = -1;
    // Its character's first byte in word/document.xml: the character itself,
    // the '&' of a reference to it, or the '<' of the element that stands for
    // it (a no-break hyphen); -1 with no run.
    std::int32_t at = -1;
};
struct DocxLayout {
    std::vector<DocxRun> runs;  // in document order; a text box's runs lie within a run
    // One a passage, in Read::passages' order: the origin of each byte of its text.
    std::vector<std::vector<DocxOrigin>> origins;
};

// The body's paragraphs and table rows, then the footnotes, endnotes,
// headers and footers. `layout`, when given, receives where the passages stand.
Read read_docx(std::string_view bytes, DocxLayout* layout = nullptr);
Read read_pdf(std::string_view bytes);
Read read_html(std::string_view bytes);
// UTF-8 (with or without a byte order mark) or else GBK; a passage per line.
Read read_plain_text(std::string_view bytes);

// The reader that the file name's extension names (.docx, .pdf, .htm, .html,
// anything else as plain text).
Read read_document(std::string_view bytes, std::string_view file_name);

}  // namespace documents
