#!/usr/bin/python3
"""A stand-in for the desktop's settings portal on a private session bus.

Owns org.freedesktop.portal.Desktop and serves org.freedesktop.portal.Settings at
/org/freedesktop/portal/desktop with one setting, org.freedesktop.appearance color-scheme.
Run it under dbus-run-session. Usage: settings_portal_stand_in.py COLOR_SCHEME [--read-only]
(--read-only: an older portal, with Read but without ReadOne).

It talks to the test over its standard streams: once it owns the name it prints
"bus <address>"; it prints "answered <method>" after answering a read; each line "<n>" on its
input sets the color scheme to n, emits SettingChanged and prints "set <n>". It exits at the end
of its input.
"""

import os
import sys

from gi.repository import Gio, GLib

NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    %s
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""
READ_ONE = """
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
"""


def say(line):
    print(line, flush=True)


def main():
    scheme = int(sys.argv[1])
    read_only = "--read-only" in sys.argv[2:]
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE % ("" if read_only else READ_ONE))
    interface = node.interfaces[0]
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    loop = GLib.MainLoop()

    def method_call(connection, sender, path, interface_name, method, parameters, invocation):
        nonlocal scheme
        namespace, key = (parameters.unpack() + ("", ""))[:2] if method != "ReadAll" else ("", "")
        if method == "ReadAll":
            values = {NAMESPACE: {KEY: GLib.Variant("u", scheme)}}
            invocation.return_value(GLib.Variant("(a{sa{sv}})", (values,)))
        elif (namespace, key) != (NAMESPACE, KEY):
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
            return
        elif method == "ReadOne":
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("u", scheme),)))
        else:
            # Read wraps the value in one more variant.
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", GLib.Variant("u", scheme)),)))
        say(f"answered {method}")

    def get_property(connection, sender, path, interface_name, name):
        return GLib.Variant("u", 1 if read_only else 2)

    connection.register_object("/org/freedesktop/portal/desktop", interface, method_call, get_property, None)

    def on_input(channel, condition):
        nonlocal scheme
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        scheme = int(line)
        connection.emit_signal(None, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                               "SettingChanged",
                               GLib.Variant("(ssv)", (NAMESPACE, KEY, GLib.Variant("u", scheme))))
        connection.flush_sync(None)
        say(f"set {scheme}")
        return True

    def on_name(connection, name):
        say(f"bus {os.environ['DBUS_SESSION_BUS_ADDRESS']}")

    Gio.bus_own_name_on_connection(connection, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                                   on_name, lambda *args: loop.quit())
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
    loop.run()


if __name__ == "__main__":
    main()
