// A workbook handed back: only its first sheet's XML changes, and only by the
// new cells spliced into it; every other entry is copied as it was packed.
#include <string>

#include "annotate/annotate.h"
#include "annotate/cell_xml.h"
#include "annotate/first_sheet.h"
#include "annotate/layout.h"
#include "annotate/output_file.h"
#include "annotate/sheet_splice.h"
#include "annotate/workbook_archive.h"

namespace annotate {
namespace {

Result failed(std::string why) {
    return {false, std::move(why)};
}

}  // namespace

Result annotate_xlsx(std::string_view workbook_bytes, const Annotation& annotation,
                     const std::string& out_path) {
    const Layout layout = lay_out(annotation, kMaxRows, "row");
    if (!layout.error.empty()) return failed(layout.error);

    WorkbookArchive archive(workbook_bytes);
    std::string error;
    const std::optional<std::string> sheet = first_sheet_part(archive, error);
    if (!sheet) return failed(archive.error().empty() ? error : archive.error());
    std::string xml;
    if (!archive.read(*sheet, xml)) return failed(archive.error());

    SheetCells cells;
    for (const auto& [row, texts] : annotation.rows)
        cells[row] = &texts;
    if (layout.titles_row != 0) cells[layout.titles_row] = &annotation.titles;
    const SplicedSheet spliced = splice_sheet(xml, cells);
    if (!spliced.error.empty()) return failed(spliced.error);
    xml.clear();
    xml.shrink_to_fit();

    std::string packed;
    if (!archive.rewrite(*sheet, spliced.xml, packed)) return failed(archive.error());
    if (std::string write_error = write_file_whole(out_path, packed); !write_error.empty())
        return failed(std::move(write_error));
    return {true, layout.note};
}

}  // namespace annotate
