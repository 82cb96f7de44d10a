/*
 * Asks which sheets of a workbook make the import list, either through a test seam or a modal
 * dialog with a checkable list. Only sheets holding numbers are offered, ticked as the reading
 * took them, and the ticked names come back in list order; a cancel gives nullopt.
 */
#include "app/sheet_choice.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app/qt_text.h"
#include "text/gbk.h"
#include "text/text.h"

namespace app {

namespace {

SheetChoiceSeam& sheet_choice_seam() {
    static SheetChoiceSeam seam;
    return seam;
}

}  // namespace

SheetChoiceSeam set_sheet_choice_seam(SheetChoiceSeam seam) {
    // std::exchange hands back the seam it replaces, so a test can put the earlier one back when
    // it ends.
    return std::exchange(sheet_choice_seam(), std::move(seam));
}

std::optional<std::vector<std::string>> choose_sheets(
    QWidget* parent, const std::vector<stdcheck::SheetSummary>& sheets) {
    // The seam receives every sheet, including ones with no numbers that the dialog would hide.
    if (sheet_choice_seam()) return sheet_choice_seam()(sheets);
    QDialog dialog(parent);
    dialog.setWindowTitle(to_qstring(GBK("选择工作表")));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(
        new QLabel(to_qstring(GBK("这个工作簿有几张表写有标准编号，导入哪几张？")), &dialog));
    auto* list = new QListWidget(&dialog);
    for (const stdcheck::SheetSummary& sheet : sheets) {
        // Sheets without numbers get no item, so they can never be in the result.
        if (sheet.numbers == 0) continue;
        auto* item = new QListWidgetItem(
            QString::fromStdString(sheet.name) +
                to_qstring(GBK("（") + text::int_to_text(static_cast<std::int32_t>(sheet.numbers)) +
                           GBK(" 个编号") +
                           (sheet.header_row > 0 ? GBK("，有表头") : text::Text()) + GBK("）")),
            list);
        // The bare name is kept under UserRole because the shown label also carries the count and
        // header note; the result is read from here, not from the label.
        item->setData(Qt::UserRole, QString::fromStdString(sheet.name));
        item->setCheckState(sheet.taken ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(to_qstring(GBK("导入")), QDialogButtonBox::AcceptRole);
    buttons->addButton(to_qstring(GBK("取消")), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancel or closing the window gives nullopt, while accepting with nothing ticked gives an
    // empty vector, a different answer.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> chosen;
    // The widgets are children of the stack dialog, so list is still alive here and goes with the
    // dialog on return.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            chosen.push_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
    }
    return chosen;
}

}  // namespace app
