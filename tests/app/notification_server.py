#!/usr/bin/python3
"""A desktop notification server and file manager on the session bus, for tests: it answers
org.freedesktop.Notifications and org.freedesktop.FileManager1 as a desktop does and writes
every call it gets to RECORD, one JSON object a line. Usage:
  notification_server.py RECORD [--no-actions] [--choose-action]
--no-actions     GetCapabilities leaves out "actions"
--choose-action  a notification with actions has its first action chosen at once
Prints READY once both names are owned.
"""
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

record_path = sys.argv[1]
offer_actions = "--no-actions" not in sys.argv
choose_action = "--choose-action" in sys.argv

XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg type="as" direction="in"/><arg type="s" direction="in"/>
    </method>
  </interface>
</node>
"""
node = Gio.DBusNodeInfo.new_for_xml(XML)
record = open(record_path, "a", buffering=1)
last_id = [0]


def write(entry):
    record.write(json.dumps(entry, ensure_ascii=False) + "\n")


def emit(connection, name, args):
    connection.emit_signal(None, "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", name, args)


def on_call(connection, sender, path, interface, method, params, invocation):
    args = params.unpack()
    if method == "GetCapabilities":
        write({"method": method})
        caps = ["body", "body-markup"] + (["actions"] if offer_actions else [])
        invocation.return_value(GLib.Variant("(as)", (caps,)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("test", "tests", "1", "1.2")))
    elif method == "Notify":
        app, replaces, icon, summary, body, actions, hints, timeout = args
        notification = replaces or last_id[0] + 1
        last_id[0] = max(last_id[0], notification)
        write({"method": method, "app": app, "replaces_id": replaces, "id": notification,
               "summary": summary, "body": body, "actions": actions,
               "hints": {k: v for k, v in hints.items()}})
        invocation.return_value(GLib.Variant("(u)", (notification,)))
        if choose_action and actions:
            GLib.timeout_add(50, lambda: emit(connection, "ActionInvoked",
                                              GLib.Variant("(us)", (notification, actions[0])))
                             or False)
    elif method == "CloseNotification":
        write({"method": method, "id": args[0]})
        invocation.return_value(None)
        emit(connection, "NotificationClosed", GLib.Variant("(uu)", (args[0], 3)))
    elif method == "ShowFolders":
        write({"method": method, "folders": args[0]})
        invocation.return_value(None)


owned = []
registered = []


def on_bus(connection, _name):
    if registered:
        return
    registered.append(True)
    for interface, path in ((node.interfaces[0], "/org/freedesktop/Notifications"),
                            (node.interfaces[1], "/org/freedesktop/FileManager1")):
        connection.register_object(path, interface, on_call, None, None)


def on_name(_connection, name):
    owned.append(name)
    if len(owned) == 2:
        print("READY", flush=True)


for bus_name in ("org.freedesktop.Notifications", "org.freedesktop.FileManager1"):
    Gio.bus_own_name(Gio.BusType.SESSION, bus_name, Gio.BusNameOwnerFlags.NONE,
                     on_bus, on_name, None)
GLib.MainLoop().run()
