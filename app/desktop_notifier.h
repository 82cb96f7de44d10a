// The desktop notification batch --notify sends: org.freedesktop.Notifications
// on the session bus, through Qt D-Bus.
#pragma once

#include "cli/notify.h"

namespace app {

// Sends through the session bus named by DBUS_SESSION_BUS_ADDRESS, the body
// as markup where the server reads markup; with no bus or no notification
// server, why not. Blocks while the bus does not answer: the caller bounds it.
stdcheck::Notifier desktop_notifier();

}  // namespace app
