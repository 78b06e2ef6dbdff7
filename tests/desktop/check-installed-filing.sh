#!/bin/bash
# Where a real install files its pictures. Installs the build with `cmake --install` into a
# /usr/local-like prefix and a ~/.local-like one, runs each installed copy (the first as
# root, who can write its bin/) and a copy carried alone to a stick, each converting one
# picture, and checks where the picture went: an installed copy into the user's picture
# folder + "Ужимчик", never into bin/; a carried copy beside itself.
# Usage: check-installed-filing.sh BUILD_DIR
set -euo pipefail
# Without a terminal the converter would tell the desktop; nobody is there to see it.
unset DBUS_SESSION_BUS_ADDRESS
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home" "$work/in" "$work/elsewhere" "$work/stick"
convert -size 1024x768 'xc:rgb(48,128,192)' "$work/in/photo.png"
system=$work/usr/local
cmake --install "$build" --prefix "$system" >/dev/null
cmake --install "$build" --prefix "$home/.local" >/dev/null
cp "$build/app/uzhimchik" "$work/stick/uzhimchik"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# filed_into WHAT FOLDER PROGRAM [as_root]: converts the photo onto "800 х 600" with
# PROGRAM, started from another folder, and checks that the one line it prints names an
# 800 × 600 JPEG in a dated folder inside FOLDER, and that the program's own folder gained
# nothing else.
filed_into() {
    local what=$1 folder=$2 program=$3
    shift 3
    local bin before after out status=0 runner=()
    # As root: root itself, or root of a user namespace of one's own.
    if [[ ${1-} == as_root && $(id -u) -ne 0 ]]; then
        runner=(unshare --map-root-user --)
    fi
    bin=$(dirname "$program")
    before=$(find "$bin" | sort)
    out=$(cd "$work/elsewhere" && "${runner[@]}" env HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        "$program" --target 4 "$work/in/photo.png" 2>"$work/err") || status=$?
    echo "--- $what: status $status, $out"
    cat "$work/err"
    [[ $status == 0 ]] || fail "$what: exit status $status"
    [[ $out == "$folder"/Pic*/*.JPG && $(dirname "$(dirname "$out")") == "$folder" ]] ||
        fail "$what: written to $out, not into a dated folder in $folder"
    [[ -f $out && $(identify -format '%m %w %h' "$out" 2>&1) == "JPEG 800 600" ]] ||
        fail "$what: $out is not an 800 × 600 JPEG"
    if [[ $folder != "$bin" ]]; then
        after=$(find "$bin" | sort)
        [[ $before == "$after" ]] || fail "$what: the program's folder gained files"
    fi
}

# The install lays its mark beside the program's folder.
[[ -f $system/share/uzhimchik/installed ]] || fail "no share/uzhimchik/installed after install"

# No user-dirs.dirs: the desktop's default, ~/Pictures.
filed_into "/usr/local copy run by root" "$home/Pictures/Ужимчик" "$system/bin/uzhimchik" as_root
filed_into "~/.local copy" "$home/Pictures/Ужимчик" "$home/.local/bin/uzhimchik"

# A Russian desktop names its picture folder in user-dirs.dirs.
mkdir -p "$home/.config"
# shellcheck disable=SC2016 # $HOME is for the desktop's reader to expand
echo 'XDG_PICTURES_DIR="$HOME/Изображения"' >"$home/.config/user-dirs.dirs"
filed_into "~/.local copy, PICTURES in user-dirs.dirs" "$home/Изображения/Ужимчик" \
    "$home/.local/bin/uzhimchik"
filed_into "/usr/local copy run by root, PICTURES in user-dirs.dirs" "$home/Изображения/Ужимчик" \
    "$system/bin/uzhimchik" as_root

# Carried without an install, it keeps its pictures beside itself, root's run too.
filed_into "copy on a stick" "$work/stick" "$work/stick/uzhimchik"
filed_into "copy on a stick run by root" "$work/stick" "$work/stick/uzhimchik" as_root

echo "$failures failures"
exit $((failures > 0))
