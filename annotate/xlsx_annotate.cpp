// A workbook handed back: only its first sheet's XML changes, and only by the
// new cells spliced into it; every other entry is copied as it was packed.
#include <string>

#include "annotate/annotate.h"
#include "annotate/cell_xml.h"
#include "annotate/first_sheet.h"
#include "annotate/layout.h"
#include "annotate/sheet_splice.h"
#include "annotate/workbook_archive.h"
#include "files/atomic_file.h"

namespace annotate {
namespace {

Result failed(std::string why) {
    return {false, std::move(why)};
}

// The first sheet's part name and XML, unpacked; `error` set when there is none.
struct FirstSheet {
    std::string part;
    std::string xml;
    std::string error;
};

FirstSheet read_first_sheet(WorkbookArchive& archive) {
    FirstSheet sheet;
    const std::optional<std::string> part = first_sheet_part(archive, sheet.error);
    if (!part) {
        if (!archive.error().empty()) sheet.error = archive.error();
        return sheet;
    }
    sheet.part = *part;
    if (!archive.read(sheet.part, sheet.xml)) sheet.error = archive.error();
    return sheet;
}

}  // namespace

Result check_xlsx(std::string_view workbook_bytes, std::size_t columns) {
    WorkbookArchive archive(workbook_bytes);
    const FirstSheet sheet = read_first_sheet(archive);
    if (!sheet.error.empty()) return failed(sheet.error);
    if (std::string why = check_sheet(sheet.xml, columns); !why.empty())
        return failed(std::move(why));
    return {true, {}};
}

Result annotate_xlsx(std::string_view workbook_bytes, const Annotation& annotation,
                     const std::string& out_path) {
    const Layout layout = lay_out(annotation, kMaxRows, "row");
    if (!layout.error.empty()) return failed(layout.error);

    WorkbookArchive archive(workbook_bytes);
    FirstSheet sheet = read_first_sheet(archive);
    if (!sheet.error.empty()) return failed(sheet.error);
    std::string& xml = sheet.xml;

    SheetCells cells;
    for (const auto& [row, texts] : annotation.rows)
        cells[row] = &texts;
    if (layout.titles_row != 0) cells[layout.titles_row] = &annotation.titles;
    const SplicedSheet spliced = splice_sheet(xml, cells);
    if (!spliced.error.empty()) return failed(spliced.error);
    xml.clear();
    xml.shrink_to_fit();

    std::string packed;
    if (!archive.rewrite(sheet.part, spliced.xml, packed)) return failed(archive.error());
    if (std::string write_error = stdcheck::write_file_whole(out_path, packed);
        !write_error.empty())
        return failed(std::move(write_error));
    return {true, layout.note};
}

}  // namespace annotate
