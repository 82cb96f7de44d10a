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
    text::Text text;    // GBK
    std::string place;  // UTF-8: "第12段", "表2 第3行", "第5页", "第7行"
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
};
struct DocxLayout {
    std::vector<DocxRun> runs;  // in document order; a text box's runs lie within a run
    // One a passage, in Read::passages' order: for each byte of its text, the
    // index in `runs` of the run its character stands in; -1 for a space put
    // between cells or for a tab.
    std::vector<std::vector<int>> origins;
};

// `layout`, when given, receives where the passages stand.
Read read_docx(std::string_view bytes, DocxLayout* layout = nullptr);
Read read_pdf(std::string_view bytes);
Read read_html(std::string_view bytes);
// UTF-8 (with or without a byte order mark) or else GBK; a passage per line.
Read read_plain_text(std::string_view bytes);

// The reader that the file name's extension names (.docx, .pdf, .htm, .html,
// anything else as plain text).
Read read_document(std::string_view bytes, std::string_view file_name);

}  // namespace documents
