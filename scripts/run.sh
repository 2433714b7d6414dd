#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MSG
No display found, so the window cannot open here.
To run it on a virtual display instead:
    apt-get install -y xvfb xauth
    xvfb-run -a -s "-screen 0 1366x768x24" "$ROOT/build/release/kestrova"
MSG
    exit 1
fi
exec "$ROOT/build/release/kestrova" "$@"
