#!/usr/bin/python3
"""The man page must name every target by the number and the caption that `--help` gives,
and render without a warning from man. Usage: check-man-page.py MAN_PAGE PROGRAM"""
import os
import re
import subprocess
import sys

page, program = sys.argv[1:]
help_text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
# "  4  800 х 600" in --help; ".B 4" then «800 х 600» in the page. Target 0 is described.
from_help = {int(n): caption for n, caption in re.findall(r"^ {19,}(\d+)  (.+)$", help_text, re.M)}
lines = open(page, encoding="utf-8").read().splitlines()
from_page = {}
for i, line in enumerate(lines[:-1]):
    if re.fullmatch(r"\.B \d+", line):
        caption = re.match(r"«(.+?)»", lines[i + 1])
        if caption:
            from_page[int(line[3:])] = caption.group(1)
del from_help[0]
if from_page != from_help:
    sys.exit(f"the man page's targets {from_page}\ndiffer from --help's {from_help}")

rendered = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page], capture_output=True,
                          text=True, env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
if rendered.returncode != 0 or rendered.stderr:
    sys.exit(f"man: {rendered.stderr}")
print(f"{len(from_page)} targets as --help names them; renders without warnings")
