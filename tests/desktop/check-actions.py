#!/usr/bin/python3
"""Checks the file managers' actions that the build writes into ACTIONS (build/desktop/actions).

check-actions.py kio|nemo|thunar ACTIONS DESKTOP_ENTRY
    the keys each file manager reads: present, spelt as it spells them, with values it takes;
    the service menu also through desktop-file-validate, of which only the complaints about
    KDE's own use of MimeType and Actions are let through.
check-actions.py types ACTIONS DESKTOP_ENTRY ENDINGS_HEADER
    the desktop entry, and with it every action, offers the program for each ending of the
    pictures it reads (ENDINGS_HEADER, core/picture_names.h), by the type the desktop's MIME
    database gives that ending.
check-actions.py run ACTIONS DESKTOP_ENTRY PROGRAM
    the three sets offer the same entries with the same commands, one per fixed target, and
    each command, run with PROGRAM, writes a picture of the size its entry names.
"""
import configparser
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

COMMAND = re.compile(r"^uzhimchik --target (\d+) %F$")
SUBMENU = "Ужимчик"
failures = []


def fail(text):
    failures.append(text)


def read_keyfile(path):
    parser = configparser.RawConfigParser(delimiters=("=",), strict=True, interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser


def app_mime_types(desktop_entry):
    return read_keyfile(desktop_entry)["Desktop Entry"]["MimeType"]


def check_command(where, command):
    if not COMMAND.match(command):
        fail(f"{where}: command {command!r} is not 'uzhimchik --target N %F'")


def service_menu(actions):
    folder = os.path.join(actions, "kio")
    files = os.listdir(folder)
    if len(files) != 1:
        fail(f"{folder}: {files}, not one service menu")
    return os.path.join(folder, files[0])


def check_kio(actions, desktop_entry):
    path = service_menu(actions)
    # KDE's service menus are desktop files of Type=Service that use MimeType and Actions
    # as only applications may in the desktop-entry format; nothing else may be amiss.
    allowed = re.compile(r'error: key "(MimeType|Actions)" is present in group "Desktop '
                         r'Entry", but the type is "Service" while this key is only valid for '
                         r'type "Application"$')
    result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    for line in (result.stdout + result.stderr).splitlines():
        if not allowed.search(line):
            fail(f"desktop-file-validate: {line}")
    keys = read_keyfile(path)
    entry = keys["Desktop Entry"]
    expect = {"Type": "Service", "MimeType": app_mime_types(desktop_entry),
              "X-KDE-Submenu": SUBMENU}
    for key, value in expect.items():
        if entry.get(key) != value:
            fail(f"{path}: {key}={entry.get(key)!r}, not {value!r}")
    if "KonqPopupMenu/Plugin" not in entry.get("X-KDE-ServiceTypes", "").split(","):
        fail(f"{path}: X-KDE-ServiceTypes does not name KonqPopupMenu/Plugin")
    listed = [a for a in entry.get("Actions", "").split(";") if a]
    groups = [g[len("Desktop Action "):] for g in keys.sections() if g.startswith("Desktop Action ")]
    if listed != groups or len(set(listed)) != len(listed):
        fail(f"{path}: Actions={listed} but the action groups are {groups}")
    for group in groups:
        action = keys["Desktop Action " + group]
        for key in ("Name", "Name[ru]", "Icon", "Exec"):
            if not action.get(key):
                fail(f"{path}: action {group} has no {key}")
        check_command(f"{path}: action {group}", action.get("Exec", ""))


NEMO_KEYS = {"Name", "Comment", "Exec", "Icon-Name", "Stock-Id", "Selection", "Extensions",
             "Mimetypes", "Separator", "Quote", "Dependencies", "UriScheme", "Conditions",
             "Terminal", "Files", "Locations", "Active"}


def nemo_files(actions):
    folder = os.path.join(actions, "nemo")
    return [os.path.join(folder, f) for f in sorted(os.listdir(folder))]


def check_nemo(actions, desktop_entry):
    for path in nemo_files(actions):
        if not path.endswith(".nemo_action"):
            fail(f"{path}: Nemo reads only files ending in .nemo_action")
        keys = read_keyfile(path)
        if keys.sections() != ["Nemo Action"]:
            fail(f"{path}: groups {keys.sections()}, not only [Nemo Action]")
            continue
        action = keys["Nemo Action"]
        for key in action:
            if re.sub(r"\[[^]]+\]$", "", key) not in NEMO_KEYS:
                fail(f"{path}: Nemo knows no key {key}")
        for key in ("Name", "Name[ru]", "Exec", "Selection", "Mimetypes"):
            if not action.get(key):
                fail(f"{path}: no {key}")
        if not re.match(r"^(s|m|any|notnone|none|\d+)$", action.get("Selection", ""), re.I):
            fail(f"{path}: Selection={action.get('Selection')!r} is not one Nemo takes")
        if action.get("Mimetypes") != app_mime_types(desktop_entry):
            fail(f"{path}: Mimetypes differ from the program's own")
        # Without quotes Nemo only escapes spaces; a name with a quote mark would split.
        if action.get("Quote") != "double":
            fail(f"{path}: Quote={action.get('Quote')!r}, not double")
        if not action.get("Name[ru]", "").startswith(SUBMENU + ": "):
            fail(f"{path}: the name does not say whose action it is")
        check_command(path, action.get("Exec", ""))


THUNAR_ELEMENTS = {"icon", "name", "submenu", "unique-id", "command", "description", "range",
                   "patterns", "startup-notify", "directories", "audio-files", "image-files",
                   "other-files", "text-files", "video-files"}
THUNAR_FILE_KINDS = {"directories", "audio-files", "image-files", "other-files", "text-files",
                     "video-files"}


def thunar_actions(actions):
    path = os.path.join(actions, "thunar", "uca.xml")
    return path, ElementTree.parse(path).getroot()


def check_thunar(actions, desktop_entry):
    path, root = thunar_actions(actions)
    if root.tag != "actions":
        fail(f"{path}: the root is <{root.tag}>, not <actions>")
    ids = []
    for action in root:
        if action.tag != "action":
            fail(f"{path}: <{action.tag}> among the actions")
            continue
        tags = [child.tag for child in action]
        for tag in tags:
            if tag not in THUNAR_ELEMENTS:
                fail(f"{path}: Thunar knows no <{tag}>")
        for tag in ("icon", "name", "unique-id", "command", "patterns"):
            if not (action.findtext(tag) or "").strip():
                fail(f"{path}: an action without <{tag}>")
        if not THUNAR_FILE_KINDS & set(tags):
            fail(f"{path}: {action.findtext('name')} is offered for no kind of file")
        if action.findtext("submenu") != SUBMENU:
            fail(f"{path}: {action.findtext('name')} is not in the submenu {SUBMENU}")
        ids.append(action.findtext("unique-id"))
        check_command(path, action.findtext("command") or "")
    if len(set(ids)) != len(ids):
        fail(f"{path}: unique ids repeat: {ids}")


def entries(actions):
    """Each set's entries as (Russian name without the owner's prefix, command)."""
    keys = read_keyfile(service_menu(actions))
    kio = [(keys[g]["Name[ru]"], keys[g]["Exec"]) for g in keys.sections()
           if g.startswith("Desktop Action ")]
    nemo = []
    for path in nemo_files(actions):
        action = read_keyfile(path)["Nemo Action"]
        nemo.append((action["Name[ru]"].removeprefix(SUBMENU + ": "), action["Exec"]))
    _, root = thunar_actions(actions)
    thunar = [(a.findtext("name"), a.findtext("command")) for a in root]
    return {"kio": kio, "nemo": nemo, "thunar": thunar}


def picture_size(path):
    result = subprocess.run(["identify", "-format", "%m %w %h", path], capture_output=True,
                            text=True)
    return result.stdout.strip() if result.returncode == 0 else result.stderr.strip()


def check_run(actions, desktop_entry, program):
    sets = entries(actions)
    if not (sets["kio"] == sets["nemo"] == sets["thunar"]):
        fail(f"the file managers offer different entries: {sets}")
    targets = sorted(int(COMMAND.match(c).group(1)) for _, c in sets["kio"] if COMMAND.match(c))
    # The keep-size target and the ten fixed boxes; the custom box is typed in the window.
    if targets != list(range(1, 12)):
        fail(f"the actions call the targets {targets}, not 1 to 11")
    work = tempfile.mkdtemp()
    try:
        folder = os.path.join(work, "app")
        os.mkdir(folder)
        shutil.copy(program, os.path.join(folder, "uzhimchik"))
        picture = os.path.join(work, "photo 4x3.png")
        subprocess.run(["convert", "-size", "1600x1200", "xc:#4080c0", picture], check=True)
        for name, command in sets["kio"]:
            box = re.match(r"^(\d+) х (\d+)$", name)  # the Cyrillic х of the captions
            want = f"JPEG {box.group(1)} {box.group(2)}" if box else "JPEG 1600 1200"
            argv = [picture if a == "%F" else a for a in shlex.split(command)]
            argv[0] = os.path.join(folder, "uzhimchik")
            result = subprocess.run(argv, cwd=folder, capture_output=True, text=True)
            written = result.stdout.strip()
            if result.returncode != 0 or not written:
                fail(f"{name}: {command} failed ({result.returncode}): {result.stderr}")
                continue
            seen = picture_size(written)
            if seen != want:
                fail(f"{name}: {command} wrote {seen}, not {want}")
            os.remove(written)  # the next run may fall in the same second
    finally:
        shutil.rmtree(work)


MIME_GLOBS = "/usr/share/mime/globs2"


def check_types(desktop_entry, endings_header):
    with open(endings_header, encoding="utf-8") as f:
        header = f.read()
    endings = re.findall(r'"(\w+)"', header[header.index("kPictureEndings"):])
    if not endings:
        fail(f"{endings_header}: no endings found")
    types_of = {}
    with open(MIME_GLOBS, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(":")
            if len(fields) >= 3 and fields[2].startswith("*."):
                types_of.setdefault(fields[2][2:].lower(), set()).add(fields[1])
    offered = set(app_mime_types(desktop_entry).rstrip(";").split(";"))
    for ending in endings:
        for mime_type in sorted(types_of.get(ending, set()) - offered):
            fail(f"{desktop_entry}: .{ending} pictures are read, but {mime_type} is not offered")


def main():
    mode, actions, desktop_entry = sys.argv[1:4]
    if mode == "kio":
        check_kio(actions, desktop_entry)
    elif mode == "nemo":
        check_nemo(actions, desktop_entry)
    elif mode == "thunar":
        check_thunar(actions, desktop_entry)
    elif mode == "types":
        check_types(desktop_entry, sys.argv[4])
    elif mode == "run":
        check_run(actions, desktop_entry, sys.argv[4])
    else:
        sys.exit(f"unknown mode {mode}")
    for text in failures:
        print("FAIL:", text)
    if failures:
        sys.exit(1)
    print(f"{mode}: every check passed")


if __name__ == "__main__":
    main()
