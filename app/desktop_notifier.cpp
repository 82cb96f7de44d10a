#include "app/desktop_notifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <memory>

#include "text/escape.h"

namespace app {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Each call's own wait, within the command line's limit on the whole sending
// (stdcheck::kNotifyLimit), so that a server's refusal or silence is told in
// its own words.
constexpr int kCallTimeoutMs = 2500;

QDBusMessage call(QDBusConnection& bus, const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.Notifications"), method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

// A server that reads markup in the body takes "&", "<" and ">" for it: a
// path such as "R&D <b>" must reach it as text. One that does not read
// markup shows the body as it is, character references included. Unsure
// (no answer to the question), it is written as markup, which no server can
// mistake for tags.
bool reads_markup(QDBusConnection& bus) {
    const QDBusMessage reply = call(bus, QStringLiteral("GetCapabilities"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return true;
    return reply.arguments().front().toStringList().contains(QStringLiteral("body-markup"));
}

std::string send(const std::string& summary, const std::string& body) {
    // The command line runs without an application; Qt D-Bus wants one. It
    // is made on this thread, which the command line may leave waiting on a
    // bus that never answers: it is then never released.
    std::unique_ptr<QCoreApplication> own;
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "stdcheck";
        static char* argv[] = {name, nullptr};
        own = std::make_unique<QCoreApplication>(argc, argv);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return "没有会话总线，未发送桌面通知";
    const std::string shown = reads_markup(bus) ? text::escape_html(body) : body;
    const QDBusMessage reply =
        call(bus, QStringLiteral("Notify"),
             {QString("stdcheck"), 0u, QString(), QString::fromStdString(summary),
              QString::fromStdString(shown), QStringList(), QVariantMap(), -1});
    if (reply.type() == QDBusMessage::ErrorMessage)
        return "桌面通知未能发送（" + reply.errorMessage().simplified().toStdString() + "）";
    return "";
}

}  // namespace

stdcheck::Notifier desktop_notifier() {
    return send;
}

}  // namespace app
