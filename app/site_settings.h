// The 设置 dialog: which search site the window asks. It is a dialog of its
// own so tests can fill and press it without showing it; the window asks
// through a seam, as it asks the other questions.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

namespace app {

class SiteDialog final : public QDialog {
    Q_OBJECT
  public:
    // `host` is the site asked now (UTF-8); `note` says where it comes from.
    SiteDialog(QWidget* parent, const QString& host, const QString& note);

    // The site as --host would take it, once 确定 accepted it.
    const std::string& chosen() const { return chosen_; }

    QLineEdit* host_box;
    QPushButton* default_button;  // 恢复默认
    QPushButton* ok_button;
    QLabel* error_label;  // why 确定 did not take what was typed

  private:
    void try_accept();
    std::string chosen_;
};

// The site the user settles on (as --host takes it), or nullopt when they cancel.
std::optional<std::string> choose_site(QWidget* parent, const std::string& host,
                                       const QString& note);

// Answers instead of the user; returns the seam it replaces. An empty seam
// puts the dialog back.
using SiteChoiceSeam = std::function<std::optional<std::string>(const std::string& host)>;
SiteChoiceSeam set_site_choice_seam(SiteChoiceSeam seam);

}  // namespace app
