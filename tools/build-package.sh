#!/bin/bash
# Builds the Debian package with Debian's own tools from a copy of the tree in a temporary
# folder (dpkg-buildpackage writes into the parent of the source, which may not be
# writable) and moves the .deb and its .changes and .buildinfo into OUT_DIR.
# Usage: tools/build-package.sh OUT_DIR [JOBS]
set -euo pipefail
out=$(realpath -m "$1")
jobs=${2:-$(nproc)}
tree=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tracked files and new ones not ignored: no build folders, and uncommitted edits too.
source="$work/uzhimchik"
mkdir "$source"
if git -C "$tree" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$tree" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
        tar --null -T - -cf -) | tar -xf - -C "$source"
else
    tar -C "$tree" --exclude='./build*' -cf - . | tar -xf - -C "$source"
fi

(cd "$source" && dpkg-buildpackage -b -us -uc -j"$jobs")
mkdir -p "$out"
rm -f "$out"/uzhimchik_* "$out"/uzhimchik-dbgsym_*
mv "$work"/uzhimchik_* "$work"/uzhimchik-dbgsym_* "$out"/ 2>/dev/null || mv "$work"/uzhimchik_* "$out"/
ls "$out"
