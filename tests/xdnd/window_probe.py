#!/usr/bin/python3
"""Reads the screen under X. Usage:
  window_probe.py client X Y W H [SCALE]
                                   prints the screen point of the main window's client area,
                                   found by the top edge of its yellow rectangle (at 6, 8
                                   of the client area, times SCALE screen pixels), or
                                   nothing while it is not drawn
  window_probe.py colours X Y W H  prints the colours of that screen rectangle, as RRGGBB
                                   hex, each once, sorted
  window_probe.py size FILE        prints a picture's width and height
  window_probe.py close WINDOW     asks the X window to close, as a window manager's close
                                   button does (WM_DELETE_WINDOW)
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf  # noqa: E402

YELLOW = (255, 255, 0)


def client(x, y, w, h, scale=1):
    shot = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, w, h)
    if shot is None:
        return
    data, stride, n = shot.get_pixels(), shot.get_rowstride(), shot.get_n_channels()
    column = 100 * scale  # crosses the rectangle's top edge, left of the instruction texts
    for row in range(h):
        at = row * stride + column * n
        if tuple(data[at:at + 3]) == YELLOW:
            print(x, y + row - 8 * scale)
            return


def colours(x, y, w, h):
    shot = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, w, h)
    data, stride, n = shot.get_pixels(), shot.get_rowstride(), shot.get_n_channels()
    found = set()
    for row in range(h):
        for column in range(w):
            at = row * stride + column * n
            found.add("%02x%02x%02x" % tuple(data[at:at + 3]))
    print(" ".join(sorted(found)))


def close(window):
    import ctypes

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                    ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = window
    event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.data[1] = 0  # CurrentTime
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


if sys.argv[1] == "client":
    client(*map(int, sys.argv[2:]))
elif sys.argv[1] == "colours":
    colours(*map(int, sys.argv[2:]))
elif sys.argv[1] == "close":
    close(int(sys.argv[2]))
elif sys.argv[1] == "size":
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(sys.argv[2])
    print(pixbuf.get_width(), pixbuf.get_height())
