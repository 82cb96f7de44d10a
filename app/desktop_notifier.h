// The desktop notification batch --notify sends: org.freedesktop.Notifications
// on the session bus, through Qt D-Bus.
#pragma once

#include "cli/notify.h"

namespace app {

// Sends through the session bus named by DBUS_SESSION_BUS_ADDRESS; with no
// bus or no notification server, one line on standard error and false.
stdcheck::Notifier desktop_notifier();

}  // namespace app
