#!/usr/bin/python3
"""Reads screenshots of the compositor's screen. Usage:
  screen_probe.py first SHOT RRGGBB      the first point (in reading order) of that colour
  screen_probe.py client SHOT [SCALE]    the screen point of the main window's client area,
                                         found by the top-left corner of its yellow
                                         rectangle (at 6, 8 of the client area, times SCALE
                                         screen pixels)
  screen_probe.py pixel SHOT X Y         the colour at (X, Y) as RRGGBB
  screen_probe.py same SHOT X Y REF RX RY W H
                                         whether the W × H area at (X, Y) of SHOT is the one
                                         at (RX, RY) of REF, pixel for pixel
  screen_probe.py stripes SHOT           the longest run, along any row, of points that
                                         alternate between black and white, and where it is
  screen_probe.py dark SHOT X Y W H       how many points of that area are dark (grey < 100)
  screen_probe.py size FILE              a picture's width and height
Prints nothing (and exits 1) when the colour is not there or the areas differ.
"""
import sys

from PIL import Image, ImageChops


def load(path):
    return Image.open(path).convert("RGB")


def first(shot, colour):
    target = tuple(bytes.fromhex(colour))
    image = load(shot)
    width = image.size[0]
    for i, pixel in enumerate(image.getdata()):
        if pixel == target:
            return i % width, i // width
    sys.exit(1)


def longest_stripes(image):
    """(length, x, y) of the longest run of alternating dark (< 32) and light (> 223) points."""
    width, height = image.size
    data = image.tobytes()
    best = (0, 0, 0)
    for y in range(height):
        row = data[y * width:(y + 1) * width]
        run = 0
        for x in range(width):
            value = row[x]
            extreme = value < 32 or value > 223
            if extreme and run and (value < 32) != (row[x - 1] < 32):
                run += 1
            else:
                run = 1 if extreme else 0
            if run > best[0]:
                best = (run, x - run + 1, y)
    return best


def main(command, *args):
    if command == "first":
        print(*first(*args))
    elif command == "client":
        scale = float(args[1]) if len(args) > 1 else 1.0
        x, y = first(args[0], "ffff00")
        print(x - round(6 * scale), y - round(8 * scale))
    elif command == "pixel":
        print(bytes(load(args[0]).getpixel((int(args[1]), int(args[2])))).hex())
    elif command == "same":
        shot, x, y, ref, rx, ry, w, h = args
        x, y, rx, ry, w, h = map(int, (x, y, rx, ry, w, h))
        ours = load(shot).crop((x, y, x + w, y + h))
        theirs = load(ref).crop((rx, ry, rx + w, ry + h))
        differ = ImageChops.difference(ours, theirs).getbbox()
        if differ:
            ours.save(shot + ".area.png")
            theirs.save(shot + ".reference.png")
            sys.exit(f"differs inside {differ} of the area (saved beside {shot})")
        print("same")
    elif command == "stripes":
        print(*longest_stripes(load(args[0]).convert("L")))
    elif command == "dark":
        x, y, w, h = map(int, args[1:])
        area = load(args[0]).convert("L").crop((x, y, x + w, y + h))
        print(sum(1 for value in area.getdata() if value < 100))
    elif command == "size":
        print(*Image.open(args[0]).size)


main(*sys.argv[1:])
