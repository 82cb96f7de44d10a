// Hands a user's register back with the check's results in columns of their
// own, written again where an earlier annotation put them: the same workbook
// or CSV/TSV file, everything the user had kept as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace annotate {

// The results for one sheet (a table has one).
struct Annotation {
    std::vector<std::string> titles;  // UTF-8 column titles
    // 1-based sheet row (xlsx) or record (csv) -> its cells (UTF-8), one per title.
    std::map<int, std::vector<std::string>> rows;
    int header_row = 0;  // 1-based; 0: unknown, the titles then go on row 1
    // In a workbook, the column (an index into titles) whose yyyy-mm-dd texts
    // become date cells, and the one whose texts (statuses) get the solid
    // fill given for them here (0xRRGGBB); -1: none.
    int date_column = -1;
    int status_column = -1;
    std::map<std::string, std::uint32_t> status_fills{};
    // The sheet's name as the workbook lists it; "": the first sheet. Tables
    // have none.
    std::string sheet{};
};

struct Result {
    bool ok = false;
    // One UTF-8 line: the reason of a failure, or a note on a success ("" when
    // there is nothing to say).
    std::string message;
};

// Writes the workbook in `workbook_bytes` to `out_path` with each of
// `annotations` on its sheet: in the columns its titles already have on the
// header row, the others new right of the sheet's last used column. One sheet
// an annotation; `out_path` may be the file the bytes came from; nothing is
// written on failure.
Result annotate_xlsx(std::string_view workbook_bytes, const std::vector<Annotation>& annotations,
                     const std::string& out_path);

// What annotate_xlsx and annotate_csv would refuse, found before there are
// any results: for a workbook, the archive, each annotation's sheet and the
// room right of its last used column for as many more as it has titles; for a
// table, whether its records can be told apart. ok, or the reason the writer
// would give.
Result check_xlsx(std::string_view workbook_bytes, const std::vector<Annotation>& annotations);
Result check_csv(std::string_view csv_bytes, char delimiter);

// Writes the CSV/TSV table in `csv_bytes` to `out_path` in its own encoding,
// with `delimiter` and the results appended to each record.
Result annotate_csv(std::string_view csv_bytes, char delimiter, const Annotation& annotation,
                    const std::string& out_path);

// The author of the Word comments the results become: a document's comments
// by this author are ours, written again at each check.
inline constexpr char kDocxCommentAuthor[] = "stdcheck";

// The comments a Word document gets: one a standard number it cites.
struct DocxComments {
    // The number as recognized in the text (GBK, numbers::StandardNumber::text)
    // -> the comment's paragraphs (UTF-8).
    std::map<std::string, std::vector<std::string>> notes;
    std::string date;  // the comments' w:date, "2026-12-13T09:30:00Z"; "" for none
};

// Writes the .docx in `docx_bytes` to `out_path` with a comment on the first
// citation of each number in `comments`, naming its other places ("另见：第5段");
// the comments marked around the runs that hold the number, the text as it
// was; our earlier comments replaced and everyone else's kept. On success the
// message counts the comments. Nothing is written on failure.
Result annotate_docx(std::string_view docx_bytes, const DocxComments& comments,
                     const std::string& out_path);
// What annotate_docx would refuse whatever the comments.
Result check_docx(std::string_view docx_bytes);

}  // namespace annotate
