#!/usr/bin/python3
"""A private session bus with a stand-in notification server on it.

Usage: notification_server.py LOG [--plain]. Starts dbus-daemon --session,
owns org.freedesktop.Notifications there, and writes each Notify call to LOG
as one line (summary TAB body, as they arrived). It reads markup in the body
(the body-markup capability) unless --plain. Prints "PID ADDRESS" once it
serves, and runs until SIGTERM, which ends the bus too.
"""

import os
import signal
import subprocess
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, log, markup):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log = log
        self.markup = markup
        self.last_id = 0

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "body-markup"] if self.markup else ["body"]

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        with open(self.log, "a", encoding="utf-8") as f:
            f.write(f"{summary}\t{body}\n")
        self.last_id += 1
        return self.last_id


def main():
    log = sys.argv[1]
    daemon = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = daemon.stdout.readline().strip()
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    name = dbus.service.BusName(NAME, bus)  # owned while it lives
    server = Server(bus, log, "--plain" not in sys.argv[2:])
    loop = GLib.MainLoop()

    def stop(*_):
        loop.quit()

    signal.signal(signal.SIGTERM, stop)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
    print(f"{os.getpid()} {address}", flush=True)
    try:
        loop.run()
    finally:
        del server, name
        daemon.terminate()
        daemon.wait()


if __name__ == "__main__":
    main()
