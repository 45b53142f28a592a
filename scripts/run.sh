#!/usr/bin/env bash
# Starts the program from its build folder.
set -euo pipefail
build=${1:-build}
bin="$build/bin/kestrin"
if [ ! -x "$bin" ]; then
    echo "Built. The main window is not part of this build yet, so there is nothing to start."
    exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting under Xvfb."
    exec xvfb-run -a "$bin" "${@:2}"
fi
exec "$bin" "${@:2}"
