#!/bin/bash
# Installs the build into a temporary prefix and checks that every expected file is there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
missing=0
for file in \
    bin/uzhimchik \
    share/applications/org.example.uzhimchik.desktop \
    share/metainfo/org.example.uzhimchik.metainfo.xml \
    share/icons/hicolor/32x32/apps/org.example.uzhimchik.png \
    share/icons/hicolor/256x256/apps/org.example.uzhimchik.png \
    share/kio/servicemenus/org.example.uzhimchik.resize.desktop \
    share/nemo/actions/uzhimchik-target{01,02,03,04,05,06,07,08,09,10,11}.nemo_action \
    share/uzhimchik/thunar/uca.xml \
    share/uzhimchik/installed \
    share/man/man1/uzhimchik.1; do
    if [[ ! -s "$prefix/$file" ]]; then
        echo "missing after install: $file"
        missing=1
    fi
done
[[ -x "$prefix/bin/uzhimchik" ]] || { echo "bin/uzhimchik is not executable"; missing=1; }
exit $missing
