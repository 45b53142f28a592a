#!/usr/bin/env bash
# Starts the program from its build folder. Unless SIM=0, a simulated panel
# (the sample main panel) serves 127.0.0.1:10001 beside it and the demo
# installation, whose TCP/IP settings point there, is opened.
set -euo pipefail
build=${1:-build}
shift || true
bin="$build/bin"
if [ ! -x "$bin/kestrin" ]; then
    echo "Built. The main window is not part of this build, so there is nothing to start."
    exit 0
fi

wrap=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting under Xvfb."
    wrap=(xvfb-run -a)
fi

args=("$@")
sim_pid=""
if [ "${SIM:-1}" != "0" ] && [ -x "$bin/kestrin-panelsim" ]; then
    port=${SIM_PORT:-10001}
    "$bin/kestrin-panelsim" --model "$bin/models/KX100-2.xml" --tcp "127.0.0.1:$port" &
    sim_pid=$!
    trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
    echo "Simulated panel on 127.0.0.1:$port (installer code 1234)."
    if [ ${#args[@]} -eq 0 ] && [ -f "$bin/demo.qvi" ]; then
        args=("$(cd "$bin" && pwd)/demo.qvi")
    fi
fi

"${wrap[@]}" "$bin/kestrin" "${args[@]}"
