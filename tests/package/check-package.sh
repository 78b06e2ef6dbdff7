#!/bin/bash
# Checks the Debian package as a user meets it, as root: lintian finds no error or warning;
# `apt-get install ./uzhimchik_*.deb` puts the program, its menu entry, metadata, icons,
# man page and the file managers' actions where Debian keeps them; the installed program
# converts a photo into the picture folder of root and of a normal user; `apt-get purge`
# leaves none of its files. Ends with "package: N passed, M failed".
# Usage: tests/package/check-package.sh DIR_WITH_THE_DEB
set -uo pipefail
debs=$(realpath "$1")
[[ $(id -u) -eq 0 ]] || { echo "check-package.sh installs a package: run it as root" >&2; exit 2; }
deb=$(ls "$debs"/uzhimchik_*_*.deb)
changes=$(ls "$debs"/uzhimchik_*.changes)
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
export DEBIAN_FRONTEND=noninteractive
user_uid=65534  # nobody: a normal user with no right to write any system folder
app_id=org.example.uzhimchik

passed=0
failed=0
check() {  # check WHAT COMMAND...: runs COMMAND, counts it and says how it went
    local what=$1
    shift
    if "$@"; then
        echo "PASS $what"
        passed=$((passed + 1))
    else
        echo "FAIL $what"
        failed=$((failed + 1))
    fi
}

lintian_clean() {
    lintian --allow-root --info --pedantic "$changes" >"$work/lintian.txt" 2>&1
    cat "$work/lintian.txt"
    ! grep -q '^[EW]: ' "$work/lintian.txt"
}
check "lintian: no error or warning" lintian_clean

apt_get() { apt-get -y -o DPkg::Lock::Timeout=600 "$@" >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; return 1; }; }
# A copy left from an earlier run would hide what this install lays down.
dpkg-query -W uzhimchik >/dev/null 2>&1 && apt_get purge uzhimchik
check "apt-get install ./$(basename "$deb")" apt_get install "$deb"
dpkg -L uzhimchik >"$work/installed.txt"
echo "installed: $(wc -l <"$work/installed.txt") paths"

# Where Debian puts each part, and where the desktops and file managers look for it.
expected=(
    /usr/bin/uzhimchik
    /usr/share/applications/$app_id.desktop
    /usr/share/metainfo/$app_id.metainfo.xml
    /usr/share/icons/hicolor/32x32/apps/$app_id.png
    /usr/share/icons/hicolor/256x256/apps/$app_id.png
    /usr/share/man/man1/uzhimchik.1.gz
    /usr/share/kio/servicemenus/$app_id.resize.desktop
    /usr/share/nemo/actions/uzhimchik-target{01,02,03,04,05,06,07,08,09,10,11}.nemo_action
    /usr/share/uzhimchik/thunar/uca.xml
    /usr/share/uzhimchik/installed
    /usr/share/doc/uzhimchik/copyright
)
listed_and_there() {
    local path missing=0
    for path in "${expected[@]}"; do
        grep -qxF "$path" "$work/installed.txt" && [[ -s $path ]] && continue
        echo "not installed: $path"
        missing=1
    done
    [[ -x /usr/bin/uzhimchik ]] && return $missing
}
check "every part is where Debian puts it" listed_and_there

# The menus and "Open With" find the program through GLib's own lookup, which reads the
# entry and the MIME cache that the install's trigger rebuilt.
in_the_menu() {
    /usr/bin/python3 - "$app_id.desktop" <<'PY'
import sys
from gi.repository import Gio
info = Gio.DesktopAppInfo.new(sys.argv[1])
assert info is not None, "no desktop entry found"
assert "Graphics" in info.get_categories().split(";"), info.get_categories()
assert info.get_executable() == "uzhimchik", info.get_executable()
assert any(a.get_id() == sys.argv[1] for a in Gio.AppInfo.get_all_for_type("image/jpeg")), \
    "not offered for JPEG files"
PY
}
check "the menu and Open With list the program" in_the_menu
check "the installed AppStream file validates" appstreamcli validate --no-net \
    /usr/share/metainfo/$app_id.metainfo.xml
check "the installed man page renders without warnings" bash -c \
    '[[ -z $(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l /usr/share/man/man1/uzhimchik.1.gz 2>&1 >/dev/null) ]]'

# A 3:2 photo, which "800 х 600" writes at 800 × 533.
photo="$work/photo.jpg"
/usr/bin/python3 -c '
import sys
from PIL import Image
Image.radial_gradient("L").resize((1200, 800)).convert("RGB").save(sys.argv[1], quality=90)
' "$photo"
chmod 644 "$photo"

size_of() { /usr/bin/python3 -c 'import sys; from PIL import Image; print(*Image.open(sys.argv[1]).size)' "$1"; }

# converts_into PICTURES_DIR COMMAND...: COMMAND, which converts the photo onto "800 х 600",
# must write one picture of 800 × 533 into a dated folder inside PICTURES_DIR/Ужимчик.
converts_into() {
    local pictures=$1 out
    shift
    out=$("$@") || { echo "the converter failed"; return 1; }
    echo "wrote $out"
    [[ $out == "$pictures"/Ужимчик/Pic*/*.JPG || $out == "$pictures"/Ужимчик/Pic*/*.jpg ]] ||
        { echo "not in $pictures/Ужимчик/Pic*/"; return 1; }
    [[ $(size_of "$out") == "800 533" ]] || { echo "size $(size_of "$out"), not 800 533"; return 1; }
}

# Root: the install's folder can be written, and still the pictures go to root's own.
root_home="$work/root-home"
mkdir -p "$root_home/cwd"
as_root() { (cd "$root_home/cwd" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$root_home" "$@"); }
check "root: the installed program files into ~/Pictures/Ужимчик" \
    converts_into "$root_home/Pictures" as_root uzhimchik --target 4 "$photo"

# A normal user whose desktop names its own picture folder.
user_home="$work/user-home"
mkdir -p "$user_home/.config" "$user_home/cwd"
# shellcheck disable=SC2016  # $HOME is for the user-dirs reader to expand
echo 'XDG_PICTURES_DIR="$HOME/Изображения"' >"$user_home/.config/user-dirs.dirs"
chown -R "$user_uid:$user_uid" "$user_home"
as_user() {
    (cd "$user_home/cwd" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$user_home" \
        setpriv --reuid="$user_uid" --regid="$user_uid" --clear-groups "$@")
}
check "user: the installed program files into the desktop's picture folder" \
    converts_into "$user_home/Изображения" as_user uzhimchik --target 4 "$photo"

# A file manager's action runs its Exec line with the selection for %F.
action_converts() {
    local exec
    exec=$(sed -n 's/^Exec=//p' /usr/share/nemo/actions/uzhimchik-target04.nemo_action)
    [[ $exec == "uzhimchik --target 4 %F" ]] || { echo "Exec=$exec"; return 1; }
    converts_into "$user_home/Изображения" as_user bash -c "${exec% %F} \"\$@\"" action "$photo"
}
check "user: the Nemo action's command files the selection" action_converts
nothing_beside_the_program() {
    local found
    found=$(find /usr/bin /usr/share/uzhimchik -maxdepth 1 -newer "$photo" -name 'Pic*')
    [[ -z $found ]] && return 0
    echo "written beside the program: $found"
    rm -rf "$found"  # not to be left on the machine
    return 1
}
check "nothing was written beside the installed program" nothing_beside_the_program

check "apt-get purge uzhimchik" apt_get purge uzhimchik
left_after_purge() {
    local path left=0
    dpkg-query -W -f='${Status}' uzhimchik >/dev/null 2>&1 &&
        { echo "dpkg still knows uzhimchik"; left=1; }
    while IFS= read -r path; do
        [[ $path != /. && -e $path ]] || continue
        # A folder that other packages own too (/usr/share/icons/hicolor/...) stays.
        [[ -d $path ]] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
        echo "left after purge: $path"
        left=1
    done <"$work/installed.txt"
    return $left
}
check "purge leaves none of the installed paths" left_after_purge
not_in_the_menu() {
    /usr/bin/python3 - "$app_id.desktop" <<'PY'
import sys
from gi.repository import Gio
try:
    found = Gio.DesktopAppInfo.new(sys.argv[1]) is not None
except TypeError:  # the constructor's NULL for an entry that is not there
    found = False
sys.exit(1 if found else 0)
PY
}
check "the menu no longer lists the program" not_in_the_menu

echo "package: $passed passed, $failed failed"
((failed == 0))
