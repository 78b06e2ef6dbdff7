#!/usr/bin/python3
"""A drag source written with another toolkit (GTK 3), offering files as text/uri-list
exactly as file managers do, on X11 or, with GDK_BACKEND=wayland, on Wayland. A Wayland
client cannot learn where its window is, so there the window is painted magenta, for the
test to find it on a screenshot. Usage: drag_source.py FILE...

Prints, one line each, flushed:
  READY x y      its window is mapped; (x, y) is the screen point to start dragging from
                 (on Wayland just READY, once the window is drawn)
  BEGIN          the drag has started
  ACCEPTED       the window under the pointer has said it takes the drop: a release from
                 now on drops
  DRAG-END       the drag has ended
"""
import os
import re
import sys
import threading

# On Wayland GTK reports an action even where nothing takes the drop (Weston offers the
# source's own action when the pointer leaves a window), and the compositor drops on the
# release only once the target has named a type it takes. Both reach the source as events
# of its wl_data_source, which libwayland's own log shows: the drag is taken once the last
# of each says so.
if os.environ.get("GDK_BACKEND") == "wayland":
    own_stderr = os.dup(2)
    log_read, log_write = os.pipe()
    os.dup2(log_write, 2)
    os.close(log_write)
    os.environ["WAYLAND_DEBUG"] = "client"
    drag_state = {}
    accepted_told = threading.Event()
    EVENT = re.compile(r"^\[[ 0-9.]+\] wl_data_source@[0-9]+\.(target|action)\((.*)\)$")

    def watch_protocol():
        with os.fdopen(log_read, errors="replace") as log, os.fdopen(own_stderr, "w") as out:
            for line in log:
                event = EVENT.match(line.rstrip("\n"))
                if not event:
                    if not line.startswith("["):
                        out.write(line)
                        out.flush()
                    continue
                drag_state[event[1]] = event[2]
                if (drag_state.get("target", "nil") != "nil"
                        and drag_state.get("action", "0") != "0"
                        and not accepted_told.is_set()):
                    accepted_told.set()
                    print("ACCEPTED", flush=True)

    threading.Thread(target=watch_protocol, daemon=True).start()

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

uris = [GLib.filename_to_uri(path, None) for path in sys.argv[1:]]
on_wayland = type(Gdk.Display.get_default()).__name__ == "GdkWaylandDisplay"

window = Gtk.Window(title="drag source")
box = Gtk.EventBox()
window.add(box)
if on_wayland:
    window.set_default_size(200, 150)
    style = Gtk.CssProvider()
    style.load_from_data(b"window.background { background-color: #ff00ff; }")
    Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), style,
                                             Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
else:
    window.set_default_size(160, 120)
    window.move(0, 0)
    box.add(Gtk.Label(label="drag me"))

box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()


def on_drag_begin(_widget, context):
    print("BEGIN", flush=True)
    if on_wayland:
        return

    accepted = []

    def on_action_changed(ctx, action):
        if action and not accepted:
            accepted.append(action)
            print("ACCEPTED", flush=True)

    context.connect("action-changed", on_action_changed)


def on_drag_data_get(_widget, _context, data, _info, _time):
    data.set_uris(uris)


def on_drag_end(_widget, _context):
    print("DRAG-END", flush=True)


box.connect("drag-begin", on_drag_begin)
box.connect("drag-data-get", on_drag_data_get)
box.connect("drag-end", on_drag_end)
window.connect("destroy", Gtk.main_quit)


def report_ready(*_):
    if on_wayland:
        print("READY", flush=True)
        return False
    origin = box.get_window().get_origin()
    alloc = box.get_allocation()
    print(f"READY {origin.x + alloc.width // 2} {origin.y + alloc.height // 2}", flush=True)
    return False


# On Wayland the first frame is drawn a little after the map.
window.connect("map-event", lambda *_: (GLib.timeout_add(200, report_ready) if on_wayland
                                        else GLib.idle_add(report_ready)) and False)
window.show_all()
Gtk.main()
