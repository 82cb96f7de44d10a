// Qt's own texts (dialog buttons, the file dialog's labels) in Chinese, from
// the translations Qt installs (Debian: qt6-translations-l10n).
#pragma once

#include <QCoreApplication>

namespace app {

// Installs the Chinese translation of Qt's own texts on `application`; false
// when it is not installed, and Qt speaks English.
bool install_qt_translations(QCoreApplication& application);

}  // namespace app
