/*
 * Asks a yes/no question in a modal message box, or passes it to the seam function when one is
 * set, which then answers instead. The seam lives in one static that set_confirm_seam swaps out.
 */
#include "app/confirm.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "app/qt_text.h"
#include "text/gbk.h"

namespace app {

namespace {

ConfirmSeam& confirm_seam() {
    static ConfirmSeam seam;
    return seam;
}

}  // namespace

ConfirmSeam set_confirm_seam(ConfirmSeam seam) {
    return std::exchange(confirm_seam(), std::move(seam));
}

bool confirm(QWidget* parent, const QString& question) {
    if (confirm_seam()) return confirm_seam()(question);
    QMessageBox box(QMessageBox::Question, parent != nullptr ? parent->windowTitle() : QString(),
                    question, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(to_qstring(GBK("确定")), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(to_qstring(GBK("取消")), QMessageBox::RejectRole);
    // Enter on a question that throws work away keeps the work.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // Escape counts as a click on no, so only a click on yes returns true.
    return box.clickedButton() == yes;
}

}  // namespace app
