"""The Pillow peer of the drop benchmark, in one resident process: each drop opens FILE with
the JPEG loader's draft mode (it decodes at the smallest of 1/2, 1/4, 1/8 that still covers
the box), shrinks to fit WIDTH x HEIGHT with the box filter and writes OUT as JPEG at
quality 75; prints the milliseconds of each drop, one a line.

    python3 peer_pillow.py WIDTH HEIGHT DROPS OUT FILE
"""
import sys
import time

from PIL import Image


def drop(path, width, height, out):
    with Image.open(path) as image:
        full_width, full_height = image.size
        scale = min(width / full_width, height / full_height, 1.0)
        fit = (max(1, round(full_width * scale)), max(1, round(full_height * scale)))
        image.draft("RGB", fit)
        image.convert("RGB").resize(fit, Image.BOX).save(out, "JPEG", quality=75)


def main():
    width, height, drops = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    out, path = sys.argv[4], sys.argv[5]
    for _ in range(drops):
        start = time.perf_counter()
        drop(path, width, height, out)
        print(f"{(time.perf_counter() - start) * 1000:.2f}", flush=True)


main()
