/*
 * Shows lines in a modal box, joined by newlines, unless a seam function is set, which then
 * receives the title and lines; set_lines_seam swaps that one static.
 */
#include "app/lines_box.h"

#include <QMessageBox>
#include <utility>

namespace app {

namespace {

LinesSeam& lines_seam() {
    static LinesSeam seam;
    return seam;
}

}  // namespace

LinesSeam set_lines_seam(LinesSeam seam) {
    return std::exchange(lines_seam(), std::move(seam));
}

void show_lines(QWidget* parent, const QString& title, const QStringList& lines) {
    if (lines_seam()) return lines_seam()(title, lines);
    QMessageBox box(QMessageBox::NoIcon, title, lines.join('\n'), QMessageBox::Ok, parent);
    // The site's words and paths are text, never markup.
    box.setTextFormat(Qt::PlainText);
    // Selectable, so a line can be copied out.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

}  // namespace app
