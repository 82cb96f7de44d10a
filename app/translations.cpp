#include "app/translations.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace app {

bool install_qt_translations(QCoreApplication& application) {
    // The window's own texts are Chinese whatever the system's language, so
    // Qt's texts beside them are too.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace app
