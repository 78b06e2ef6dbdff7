#!/bin/bash
# Runs a test program in a mount namespace of its own, so that the file systems its tests
# mount (a small tmpfs to fill, a folder made read-only) are seen by it alone and go away
# with it. A normal user runs it as root of a user namespace of its own (unshare -Urm),
# which is allowed to mount there; root needs only the mount namespace.
# Usage: in-mount-namespace.sh PROGRAM [ARG...]
set -euo pipefail
if [[ $(id -u) -eq 0 ]]; then
    exec unshare --mount --propagation private -- "$@"
fi
exec unshare --map-root-user --mount --propagation private -- "$@"
