#!/usr/bin/env bash
# Starts the program from its build folder. Unless SIM=0, a simulated panel
# (the sample main panel) serves 127.0.0.1 beside it, on port SIM_PORT
# (10001; 0 lets the system choose), with the switches in SIM_ARGS (line
# faults, another installer code: see tools/panelsim/README.md), and the demo
# installation is opened, its TCP/IP port set to the one the panel serves.
# The panel keeps its memory in the program folder (demo-panel.memory)
# between runs; without that file, or with a damaged one it sets aside, it
# starts from the model's defaults with the demo's installer code.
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
if [ "${SIM:-1}" != "0" ] && [ -x "$bin/kestrin-panelsim" ]; then
    read -r -a sim_args <<< "${SIM_ARGS:-}"
    demo="$bin/demo.qvi"
    memory="$bin/demo-panel.memory"
    # A panel that starts afresh (no memory file yet, or a damaged one it
    # sets aside) starts with the installer code the demo holds, so that a
    # demo saved after its code was changed still connects; a memory file it
    # reads keeps the code last sent. SIM_ARGS may name another.
    if [ ${#args[@]} -eq 0 ] && [ -f "$demo" ] &&
        [[ " ${SIM_ARGS:-} " != *" --installer-code "* ]]; then
        code=$(sed -n '/<component id="0"/,/<\/component>/{/<codi id="000">/{n;s|.*<val>\([0-9A-Fa-f]\{4\}\)</val>.*|\1|p;q}}' "$demo")
        if [ -n "$code" ]; then
            sim_args+=(--fresh-installer-code "$code")
        fi
    fi
    exec {sim_out}< <(exec "$bin/kestrin-panelsim" --model "$bin/models/KX100-2.xml" \
        --tcp "127.0.0.1:${SIM_PORT:-10001}" --memory "$memory" "${sim_args[@]}")
    sim_pid=$!
    # The panel writes its memory as it ends: the script ends after it (a
    # panel that does not end within five seconds is left to its signal).
    trap 'kill "$sim_pid" 2>/dev/null || true
          for _ in $(seq 50); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done' EXIT
    # The panel prints the port it serves once it listens ("TCP: HOST:PORT"),
    # or ends with the reason on its error output.
    port=""
    while IFS= read -r -t 20 line <&"$sim_out"; do
        case $line in
            "TCP: "*) port=${line##*:}; break ;;
        esac
    done
    if [ -z "$port" ]; then
        echo "The simulated panel did not start (another port: SIM_PORT=N; without it: SIM=0)." >&2
        exit 1
    fi
    if [ ${#args[@]} -eq 0 ] && [ -f "$demo" ]; then
        # Only the port follows the panel, and only while the demo still
        # points at this machine: everything else in the file is the
        # installer's own, kept across builds.
        if grep -q '<ipdest>127\.0\.0\.1</ipdest>' "$demo" && ! grep -q "<ipport>$port</ipport>" "$demo"; then
            sed -i "s|<ipport>[0-9]*</ipport>|<ipport>$port</ipport>|" "$demo"
        fi
        args=("$(cd "$bin" && pwd)/demo.qvi")
    fi
    echo "$line"
    echo "Simulated panel on 127.0.0.1:$port."
fi

"${wrap[@]}" "$bin/kestrin" "${args[@]}"
