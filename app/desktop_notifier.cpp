#include "app/desktop_notifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <memory>

namespace app {

namespace {

// Long enough for a notification server that is slow to start on its first
// call; a batch that waited minutes for the site can wait this too.
constexpr int kReplyTimeoutMs = 10000;

bool send(const std::string& summary, const std::string& body) {
    // The command line runs without an application; Qt D-Bus wants one.
    std::unique_ptr<QCoreApplication> own;
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "stdcheck";
        static char* argv[] = {name, nullptr};
        own = std::make_unique<QCoreApplication>(argc, argv);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "stdcheck: --notify：没有会话总线，未发送桌面通知\n");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                       "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    call << QString("stdcheck") << 0u << QString() << QString::fromStdString(summary)
         << QString::fromStdString(body) << QStringList() << QVariantMap() << -1;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "stdcheck: --notify：桌面通知未能发送（%s）\n",
                     reply.errorMessage().simplified().toStdString().c_str());
        return false;
    }
    return true;
}

}  // namespace

stdcheck::Notifier desktop_notifier() {
    return send;
}

}  // namespace app
