#!/usr/bin/python3
"""A drop target written with another toolkit (GTK 3), taking files and pictures as a mail or
chat window does. Usage: drop_target.py SAVE-DIR

Prints, one line each, flushed:
  READY x y           its window is mapped; (x, y) is the screen point to drop on
  OVER                a drag is over it, and it has told the source that it takes the drop
  OFFERED t1 t2 ...   the types the drag offers
  URIS uri ...        what the drag gave as text/uri-list
  BYTES type n        the drag gave n bytes of that picture type, saved as SAVE-DIR/type
  DROPPED             everything asked for has arrived
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

save_dir = sys.argv[1]
wanted = ["text/uri-list", "image/png", "image/jpeg"]

window = Gtk.Window(title="drop target")
window.set_default_size(200, 160)
window.move(0, 400)
box = Gtk.EventBox()
box.add(Gtk.Label(label="drop here"))
window.add(box)
box.drag_dest_set(0, [Gtk.TargetEntry.new(t, 0, i) for i, t in enumerate(wanted)],
                  Gdk.DragAction.COPY)

pending = []
told_over = []


def on_drag_motion(widget, context, _x, _y, time):
    Gdk.drag_status(context, Gdk.DragAction.COPY, time)
    if not told_over:
        # The answer is on its way to the source before the test hears of it.
        widget.get_display().flush()
        told_over.append(True)
        print("OVER", flush=True)
    return True


def on_drag_drop(widget, context, _x, _y, time):
    offered = [target.name() for target in context.list_targets()]
    print("OFFERED", *offered, flush=True)
    pending[:] = [t for t in wanted if t in offered]
    for name in pending:
        widget.drag_get_data(context, Gdk.Atom.intern(name, False), time)
    return True


def on_data_received(_widget, context, _x, _y, data, _info, time):
    name = data.get_target().name()
    if name == "text/uri-list":
        print("URIS", *data.get_uris(), flush=True)
    else:
        raw = data.get_data()
        with open(os.path.join(save_dir, name.replace("/", "-")), "wb") as out:
            out.write(raw)
        print("BYTES", name, len(raw), flush=True)
    if name in pending:
        pending.remove(name)
    if not pending:
        Gtk.drag_finish(context, True, False, time)
        print("DROPPED", flush=True)


box.connect("drag-motion", on_drag_motion)
box.connect("drag-drop", on_drag_drop)
box.connect("drag-data-received", on_data_received)
window.connect("destroy", Gtk.main_quit)


def report_ready(*_):
    origin = box.get_window().get_origin()
    alloc = box.get_allocation()
    print(f"READY {origin.x + alloc.width // 2} {origin.y + alloc.height // 2}", flush=True)
    return False


window.connect("map-event", lambda *_: GLib.idle_add(report_ready) and False)
window.show_all()
Gtk.main()
