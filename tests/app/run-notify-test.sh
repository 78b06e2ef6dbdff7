#!/bin/bash
# The converter as a file manager runs it, without a terminal, on a private session bus with
# a notification server of the test's own (notification_server.py), which records what it
# is sent: one notification at the end with the count, the refusals with their reasons and
# the "Открыть папку" button, which opens the folder through the file manager's D-Bus
# interface; progress updated in place for a batch longer than a second; no button where
# the server shows none; and nothing at all with a terminal or without a bus.
# Usage: run-notify-test.sh PATH/TO/uzhimchik
set -euo pipefail
if [[ -z ${UZH_PRIVATE_BUS:-} ]]; then
    exec env UZH_PRIVATE_BUS=1 dbus-run-session -- "$0" "$@"
fi
program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=
cleanup() {
    [[ -n $server ]] && kill "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/app" "$work/in"
cp "$program" "$work/app/uzhimchik"
cd "$work/app"

inputs=()
for i in $(seq -w 1 12); do
    convert -size 640x480 xc:"#30${i}c0" "$work/in/photo $i.png"
    inputs+=("$work/in/photo $i.png")
done
echo "not a picture" >"$work/in/broken <1>.jpg"
inputs+=("$work/in/broken <1>.jpg")

record="$work/record.jsonl"
start_server() {
    [[ -n $server ]] && { kill "$server"; wait "$server" 2>/dev/null || true; }
    : >"$record"
    coproc SERVER { exec /usr/bin/python3 "$here/notification_server.py" "$record" "$@"; }
    server=$SERVER_PID
    local line
    read -r -t 10 line <&"${SERVER[0]}" && [[ $line == READY ]]
}
notifies() { jq -c 'select(.method == "Notify")' "$record"; }
last_notify() { notifies | tail -1; }

# The file manager's way: stderr is not a terminal.
start_server --choose-action
status=0
started=$(date +%s%N)
timeout 120 "$work/app/uzhimchik" --target 4 "${inputs[@]}" >"$work/out" 2>"$work/err" || status=$?
took_ms=$((($(date +%s%N) - started) / 1000000))
((status == 1)) || { echo "exit status $status"; exit 1; }
(($(wc -l <"$work/out") == 12))
folder=$(dirname "$(head -1 "$work/out")")
final=$(last_notify)
echo "final: $final"
want="Ужимчик: 12 из 13 рисунков сохранены в $(basename "$folder")"
[[ $(jq -r .summary <<<"$final") == "$want" ]] || { echo "summary is not '$want'"; exit 1; }
# The reason the converter printed, with the markup the server reads escaped.
reason=$(sed -n 's/^.*broken <1>\.jpg: //p' "$work/err" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g')
[[ $reason == *"broken &lt;1&gt;.jpg"* ]]
[[ $(jq -r .body <<<"$final") == "$reason" ]] || { echo "body is not '$reason'"; exit 1; }
[[ $(jq -c .actions <<<"$final") == '["open","Открыть папку"]' ]] || { echo "actions"; exit 1; }
[[ $(jq -r .app <<<"$final") == "Ужимчик" ]]
uri=$(/usr/bin/python3 -c 'import sys; from gi.repository import GLib; print(GLib.filename_to_uri(sys.argv[1], None))' "$folder")
shown=$(jq -c 'select(.method == "ShowFolders") | .folders' "$record")
[[ $shown == "[\"$uri\"]" ]] || { echo "folder shown: '$shown', not $uri"; exit 1; }
# A batch this short shows no progress: one notification. (A slow build, under a sanitizer
# or on a busy machine, may pass the second and show progress; the next case checks that.)
if ((took_ms < 900)); then
    (($(notifies | wc -l) == 1)) || { echo "more than one notification:"; notifies; exit 1; }
fi

# A batch of more than a second: progress in the same notification, then the summary there.
# Noise kept at its size as GIF takes a while to write; how long depends on the machine, so
# the batch grows until it runs well past the second after which progress is shown.
noise=()
for i in 1 2 3 4 5 6; do
    /usr/bin/python3 -c 'import os, sys
from PIL import Image
Image.frombytes("RGB", (1600, 1200), os.urandom(1600 * 1200 * 3)).save(sys.argv[1])' "$work/in/noise $i.png"
    noise+=("$work/in/noise $i.png")
done
big=("${noise[@]}")
while :; do
    start_server --no-actions
    started=$(date +%s%N)
    timeout 120 "$work/app/uzhimchik" --target 1 --format gif "${big[@]}" >"$work/out" 2>"$work/err"
    took_ms=$((($(date +%s%N) - started) / 1000000))
    echo "${#big[@]} noise pictures as GIF in $took_ms ms"
    ((took_ms < 2500 && ${#big[@]} < 400)) || break
    big+=("${big[@]}")
done
count=${#big[@]}
first_id=$(notifies | head -1 | jq .id)
progress=$(notifies | jq -c 'select(.hints.value != null)')
[[ -n $progress ]] || { echo "no progress was shown:"; notifies; exit 1; }
notifies | tail -n +2 | jq -s -e --argjson id "$first_id" 'all(.replaces_id == $id)' >/dev/null
jq -s -e --arg pattern "^Ужимчик: обработано [0-9]+ из $count рисунков$" \
    'all(.summary | test($pattern))' <<<"$progress" >/dev/null
final=$(last_notify)
[[ $(jq .replaces_id <<<"$final") == "$first_id" ]] || { echo "the summary is a new one"; exit 1; }
[[ $(jq -r .summary <<<"$final") == "Ужимчик: $count из $count рисунков сохранены в $(basename "$folder")" ]]
# Without actions on the server: no button, nothing waited for, no folder opened.
[[ $(jq -c .actions <<<"$final") == "[]" ]]
[[ -z $(jq -c 'select(.method == "ShowFolders")' "$record") ]]

# With a terminal on stderr, or without a bus, the lines are all: nothing is sent.
start_server --choose-action
script -qec "$work/app/uzhimchik --target 4 '${inputs[0]}'" /dev/null >"$work/tty"
grep -q "$folder/" "$work/tty"
env -u DBUS_SESSION_BUS_ADDRESS "$work/app/uzhimchik" --target 4 "${inputs[0]}" >"$work/out" 2>"$work/err"
(($(wc -l <"$work/out") == 1))
[[ -z $(notifies) ]] || { echo "notified with a terminal or without a bus:"; notifies; exit 1; }
echo "the desktop was told: count, reasons, button, progress"
