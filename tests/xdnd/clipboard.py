#!/usr/bin/python3
"""The desktop's clipboard seen from another toolkit (GTK 3). Usage:
  clipboard.py read SAVE-DIR    prints the types on the clipboard (TYPES t1 t2 ...), then for
                                each of text/uri-list, x-special/gnome-copied-files,
                                image/png and image/jpeg that is there, TEXT type text
                                (newlines as \\n) or BYTES type n, saved as SAVE-DIR/type
  clipboard.py own-files FILE...  owns the clipboard with the files as a file manager copies
                                them (text/uri-list, x-special/gnome-copied-files)
  clipboard.py own-png FILE     owns the clipboard with the picture, which GTK offers as
                                image/png (and other types), as a screenshot tool does
While owning it prints OWNING and serves requests until it is killed.
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)


def read(save_dir):
    ok, atoms = clipboard.wait_for_targets()
    names = [atom.name() for atom in atoms] if ok else []
    print("TYPES", *names, flush=True)
    for name in ["text/uri-list", "x-special/gnome-copied-files", "image/png", "image/jpeg"]:
        if name not in names:
            continue
        data = clipboard.wait_for_contents(Gdk.Atom.intern(name, False))
        raw = data.get_data() if data else b""
        if name.startswith("image/"):
            with open(os.path.join(save_dir, name.replace("/", "-")), "wb") as out:
                out.write(raw)
            print("BYTES", name, len(raw), flush=True)
        else:
            print("TEXT", name, raw.decode().replace("\r", "\\r").replace("\n", "\\n"), flush=True)


def own_files(contents):
    # Gtk.Clipboard.set_with_data is not reachable from Python: the clipboard selection is
    # owned through a widget, as GTK's own clipboard code owns it.
    widget = Gtk.Invisible()
    for i, name in enumerate(contents):
        Gtk.selection_add_target(widget, Gdk.SELECTION_CLIPBOARD, Gdk.Atom.intern(name, False), i)
    names = list(contents)

    def get(_widget, data, info, _time):
        data.set(Gdk.Atom.intern(names[info], False), 8, contents[names[info]])

    widget.connect("selection-get", get)
    widget.connect("selection-clear-event", lambda *_: Gtk.main_quit())
    if not Gtk.selection_owner_set(widget, Gdk.SELECTION_CLIPBOARD, Gdk.CURRENT_TIME):
        sys.exit("could not own the clipboard")
    print("OWNING", flush=True)
    Gtk.main()


def own_picture(path):
    # As screenshot tools do: the picture itself, which GTK offers as image/png and others.
    from gi.repository import GdkPixbuf
    clipboard.set_image(GdkPixbuf.Pixbuf.new_from_file(path))
    clipboard.store()
    print("OWNING", flush=True)
    Gtk.main()


if sys.argv[1] == "read":
    read(sys.argv[2])
elif sys.argv[1] == "own-files":
    uris = [GLib.filename_to_uri(os.path.abspath(path), None) for path in sys.argv[2:]]
    own_files({"text/uri-list": ("\r\n".join(uris) + "\r\n").encode(),
               "x-special/gnome-copied-files": ("copy\n" + "\n".join(uris)).encode()})
elif sys.argv[1] == "own-png":
    own_picture(sys.argv[2])
