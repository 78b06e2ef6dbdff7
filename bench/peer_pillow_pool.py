"""The Pillow peer of the batch benchmark: a pool of PROCESSES worker processes, each file
opened in draft mode, shrunk to fit WIDTH x HEIGHT with the box filter and written as JPEG
at quality 75 into OUT-FOLDER; prints the files a second of the whole batch.

    python3 peer_pillow_pool.py PROCESSES WIDTH HEIGHT OUT-FOLDER FILE...
"""
import multiprocessing
import os
import sys
import time

from PIL import Image


def convert(job):
    path, width, height, out = job
    with Image.open(path) as image:
        full_width, full_height = image.size
        scale = min(width / full_width, height / full_height, 1.0)
        fit = (max(1, round(full_width * scale)), max(1, round(full_height * scale)))
        image.draft("RGB", fit)
        image.convert("RGB").resize(fit, Image.BOX).save(
            os.path.join(out, os.path.basename(path)), "JPEG", quality=75)


def main():
    processes, width, height = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    out, files = sys.argv[4], sys.argv[5:]
    start = time.perf_counter()
    with multiprocessing.Pool(processes) as pool:
        pool.map(convert, [(f, width, height, out) for f in files], chunksize=1)
    print(f"{len(files) / (time.perf_counter() - start):.2f}")


main()
