#!/usr/bin/python3
"""A GTK 3 drag source for a Wayland session, offering files as text/uri-list exactly as
file managers do. A Wayland client cannot learn where its window is, so the window is
painted magenta, for the test to find it on a screenshot. Usage: drag_source.py FILE...

Prints, one line each, flushed:
  READY          its window is mapped and drawn
  BEGIN          the drag has started
  ACCEPTED       the window under the pointer has said it takes the drop
  DRAG-END       the drag has ended
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

uris = [GLib.filename_to_uri(path, None) for path in sys.argv[1:]]

window = Gtk.Window(title="drag source")
window.set_default_size(200, 150)
style = Gtk.CssProvider()
style.load_from_data(b"window.background { background-color: #ff00ff; }")
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), style,
                                         Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
box = Gtk.EventBox()
window.add(box)

box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()


def on_drag_begin(_widget, context):
    print("BEGIN", flush=True)
    accepted = []

    def on_action_changed(_ctx, action):
        if action and not accepted:
            accepted.append(action)
            print("ACCEPTED", flush=True)

    context.connect("action-changed", on_action_changed)


def on_drag_data_get(_widget, _context, data, _info, _time):
    data.set_uris(uris)


box.connect("drag-begin", on_drag_begin)
box.connect("drag-data-get", on_drag_data_get)
box.connect("drag-end", lambda *_: print("DRAG-END", flush=True))
window.connect("destroy", Gtk.main_quit)
window.connect("map-event", lambda *_: GLib.timeout_add(200, lambda: print("READY", flush=True)) and False)
window.show_all()
Gtk.main()
