#include "app/window_state.h"

#include <QFile>
#include <QSettings>
#include <QString>

#include <optional>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "cli/host_option.h"
#include "lookup/search.h"
#include "store/max_age.h"
#include "store/store.h"
#include "store/store_path.h"
#include "text/codepage.h"

namespace app {

namespace {

constexpr char kOrganization[] = "stdcheck";
constexpr char kApplication[] = "stdcheck";
constexpr char kSpeedKey[] = "batch/speed";
constexpr char kRetriesKey[] = "batch/retries";
constexpr char kMaxAgeKey[] = "batch/max_age";  // as --max-age takes it: "24h", "0"
constexpr char kImportFolderKey[] = "files/import_folder";
constexpr char kExportPathKey[] = "files/export_path";
constexpr char kGeometryKey[] = "window/geometry";
constexpr char kChosenSiteKey[] = "site/chosen";
// Where earlier versions kept a host given at start-up, the demo's port
// among them: dropped unread.
constexpr char kGivenHostKey[] = "site/host";
// The most tries a kept setting may ask for, as on the command line.
constexpr int kMostRetries = 100;

QSettings settings() {
    return QSettings(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
}

// Paths are kept as UTF-8: a settings file is no place for GBK bytes.
QString path_setting(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}
std::filesystem::path path_from_setting(const QVariant& value) {
    return QFile::encodeName(value.toString()).toStdString();
}

}  // namespace

void open_answer_store(MainWindow& window, const stdcheck::WindowOptions& options) {
    if (options.no_store) return;
    store::Store::Opened opened = store::Store::open(store::store_path(options.store));
    window.answer_store = std::move(opened.store);
    if (!opened.message.empty()) window.say(QString::fromStdString(opened.message));
}

void restore_window_settings(MainWindow& window, const stdcheck::WindowOptions& options) {
    QSettings s = settings();
    if (s.contains(kSpeedKey)) window.编辑框3->setText(s.value(kSpeedKey).toString());
    bool ok = false;
    const int retries = s.value(kRetriesKey).toInt(&ok);
    if (ok && retries >= 0 && retries <= kMostRetries) window.retries = retries;
    // A kept age that no longer reads leaves the default in place.
    if (const auto age = store::parse_max_age(s.value(kMaxAgeKey).toString().toStdString()))
        window.max_age = *age;
    if (s.contains(kImportFolderKey))
        window.通用对话框1.initial_directory = path_from_setting(s.value(kImportFolderKey));
    if (s.contains(kExportPathKey))
        window.save_dialog.suggested_path = path_from_setting(s.value(kExportPathKey));
    if (s.contains(kGeometryKey)) window.restoreGeometry(s.value(kGeometryKey).toByteArray());
    s.remove(kGivenHostKey);
    window.site_given = !options.host.empty();
    if (!window.runtime) return;
    if (!window.site_given && s.contains(kChosenSiteKey)) {
        // A kept site that no longer reads as --host would leaves the default.
        std::string why;
        if (const auto host =
                stdcheck::host_option(s.value(kChosenSiteKey).toString().toStdString(), why))
            window.runtime->site().set_host(text::utf8_to_gbk(*host));
    }
    window.show_site();
}

void keep_chosen_site(MainWindow& window, const std::string& host) {
    QSettings s = settings();
    if (host == lookup::Site::kPublicHost) {
        s.remove(kChosenSiteKey);
    } else {
        s.setValue(kChosenSiteKey, QString::fromStdString(host));
    }
    if (!window.runtime) return;
    window.runtime->site().set_host(text::utf8_to_gbk(host));
    // From now on the window asks the site the user chose, not the one given.
    window.site_given = false;
    window.show_site();
}

void apply_start_options(MainWindow& window, const stdcheck::WindowOptions& options) {
    if (options.speed) window.编辑框3->setText(QString::number(*options.speed));
    if (options.retries) window.retries = *options.retries;
    if (options.max_age) window.max_age = *options.max_age;
}

void save_window_settings(const MainWindow& window) {
    QSettings s = settings();
    s.setValue(kSpeedKey, window.编辑框3->text());
    s.setValue(kRetriesKey, window.retries);
    const auto seconds = window.max_age.count();
    s.setValue(kMaxAgeKey,
               seconds == 0 ? QStringLiteral("0") : QString::number(seconds) + QLatin1Char('s'));
    if (!window.通用对话框1.initial_directory.empty())
        s.setValue(kImportFolderKey, path_setting(window.通用对话框1.initial_directory));
    if (!window.save_dialog.file_name.empty())
        s.setValue(kExportPathKey, path_setting(window.save_dialog.file_name));
    s.setValue(kGeometryKey, window.saveGeometry());
}

}  // namespace app
