/*
 * Lets the user change the search site. SiteDialog checks the typed text with host_option only
 * when OK is pressed, and it closes only once that parses, keeping the parsed form in chosen_.
 * choose_site shows the dialog modally or hands the question to a seam, returning nullopt on a
 * cancel.
 */
#include "app/site_settings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <utility>

#include "app/qt_text.h"
#include "cli/host_option.h"
#include "lookup/search.h"
#include "text/gbk.h"

namespace app {

namespace {

SiteChoiceSeam& site_choice_seam() {
    static SiteChoiceSeam seam;
    return seam;
}

}  // namespace

SiteChoiceSeam set_site_choice_seam(SiteChoiceSeam seam) {
    // The replaced seam is returned so a test can restore it afterwards.
    return std::exchange(site_choice_seam(), std::move(seam));
}

// Every widget gets the dialog as its parent and is deleted with it; ok_button stays null until
// the button box creates it.
SiteDialog::SiteDialog(QWidget* parent, const QString& host, const QString& note)
    : QDialog(parent),
      host_box(new QLineEdit(host, this)),
      default_button(new QPushButton(to_qstring(GBK("恢复默认")), this)),
      ok_button(nullptr),
      error_label(new QLabel(this)) {
    // The object names let tests find the dialog and the host box without showing them.
    setObjectName(QStringLiteral("设置"));
    setWindowTitle(to_qstring(GBK("设置")));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    host_box->setObjectName(QStringLiteral("网站"));
    host_box->setMinimumWidth(260);
    form->addRow(to_qstring(GBK("查询网站：")), host_box);
    layout->addLayout(form);
    // The note goes on its own line only when it is not empty.
    auto* hint = new QLabel(to_qstring(GBK("主机名、主机名:端口 或 http:// 地址；默认 ")) +
                                QString::fromLatin1(lookup::Site::kPublicHost) +
                                (note.isEmpty() ? QString() : QStringLiteral("\n") + note),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    // The error label stays hidden until an OK that host_option refused.
    error_label->setStyleSheet(QStringLiteral("color: #b00000"));
    error_label->setWordWrap(true);
    error_label->hide();
    layout->addWidget(error_label);
    auto* buttons = new QDialogButtonBox(this);
    ok_button = buttons->addButton(to_qstring(GBK("确定")), QDialogButtonBox::AcceptRole);
    buttons->addButton(to_qstring(GBK("取消")), QDialogButtonBox::RejectRole);
    buttons->addButton(default_button, QDialogButtonBox::ResetRole);
    ok_button->setDefault(true);
    // accepted goes to try_accept rather than accept, so text that does not parse never closes the
    // dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &SiteDialog::try_accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Resetting only fills in the public host and clears an earlier error; it does not accept.
    connect(default_button, &QPushButton::clicked, this, [this] {
        host_box->setText(QString::fromLatin1(lookup::Site::kPublicHost));
        error_label->hide();
    });
    layout->addWidget(buttons);
}

void SiteDialog::try_accept() {
    std::string why;
    const std::optional<std::string> host =
        stdcheck::host_option(host_box->text().trimmed().toStdString(), why);
    if (!host) {
        // The dialog stays open on what was typed, with the reason under it.
        error_label->setText(to_qstring(
            GBK("网站地址不对：请填主机名、主机名:端口 或 http:// 地址（不支持 https）")));
        error_label->show();
        host_box->setFocus();
        return;
    }
    // chosen_ takes host_option's result rather than the raw text, the form --host takes.
    chosen_ = *host;
    accept();
}

std::optional<std::string> choose_site(QWidget* parent, const std::string& host,
                                       const QString& note) {
    // The seam is given only the current host, not the note.
    if (site_choice_seam()) return site_choice_seam()(host);
    SiteDialog dialog(parent, QString::fromStdString(host), note);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // chosen() is read only after an accept, the one path that sets chosen_.
    return dialog.chosen();
}

}  // namespace app
