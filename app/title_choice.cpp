/*
 * Asks the user which of the matches a title query found to check: a modal dialog lists one line
 * per match with the first row selected. A test seam can answer instead of the dialog. The seam
 * lives in a function-local static, so it exists from first use, and set_title_choice_seam swaps a
 * new one in and hands back the old.
 */
#include "app/title_choice.h"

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

TitleChoiceSeam& title_choice_seam() {
    static TitleChoiceSeam seam;
    return seam;
}

}  // namespace

TitleChoiceSeam set_title_choice_seam(TitleChoiceSeam seam) {
    return std::exchange(title_choice_seam(), std::move(seam));
}

std::optional<std::size_t> choose_title_match(QWidget* parent,
                                              const std::vector<stdcheck::TitleMatch>& matches) {
    // A non-empty seam answers without showing anything; an empty one falls through to the dialog.
    if (title_choice_seam()) return title_choice_seam()(matches);
    QDialog dialog(parent);
    dialog.setWindowTitle(to_qstring(GBK("选择标准")));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(to_qstring(GBK("网站按名称找到这些标准，查询哪一个？")), &dialog));
    auto* list = new QListWidget(&dialog);
    for (const stdcheck::TitleMatch& m : matches)
        list->addItem(shown_text(stdcheck::title_match_line(m)));
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(to_qstring(GBK("查询")), QDialogButtonBox::AcceptRole);
    buttons->addButton(to_qstring(GBK("取消")), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Activating a row by double-click or Enter accepts just as 查询 does, with that row current.
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // A cancel gives nullopt, and so does an accept with no current row (-1), as an empty list
    // leaves it.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
    return static_cast<std::size_t>(list->currentRow());
}

}  // namespace app
