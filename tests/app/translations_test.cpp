// Qt's own texts beside the window's Chinese ones: the dialogs' buttons.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "app/translations.h"

namespace {

// Needs an application object made before the test runs, since its instance is dereferenced
// unchecked.
TEST(QtTranslations, DialogButtonsSpeakChinese) {
    // ASSERT stops here, since without the translations the checks below could only fail on the
    // untranslated texts.
    ASSERT_TRUE(app::install_qt_translations(*QCoreApplication::instance()))
        << "qtbase_zh_CN not found: scripts/deps installs qt6-translations-l10n";
    // Built after the install, so its standard buttons take their texts from the installed
    // translations.
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text(), QString::fromUtf8("打开"));
}

}  // namespace
