#!/usr/bin/env bash
# Runs a command on the X display in DISPLAY with the openbox window manager running on it, as
# on a desktop: the manager, not the program, decides which window is active and where the keys
# go, which a bare X server never does. Openbox ends with the command; the command's exit code
# is the script's.
#
#   with_window_manager.sh COMMAND [ARGS...]
set -uo pipefail

if [ -z "${DISPLAY:-}" ]; then
    echo "with_window_manager: no DISPLAY (run under with_x_server.sh)" >&2
    exit 1
fi
command -v openbox >/dev/null || { echo "with_window_manager: openbox is missing (run scripts/setup)" >&2; exit 1; }
command -v xprop >/dev/null || { echo "with_window_manager: xprop is missing (run scripts/setup)" >&2; exit 1; }

# Its own folders: nothing of the user's configuration, nothing left behind.
wm_home=$(mktemp -d)
wm_pid=""
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null; rm -rf "$wm_home"' EXIT
XDG_CONFIG_HOME="$wm_home" XDG_CACHE_HOME="$wm_home" openbox --sm-disable >"$wm_home/log" 2>&1 &
wm_pid=$!

# A window manager announces itself on the root window once it manages the screen.
for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
        break
    fi
    if ! kill -0 "$wm_pid" 2>/dev/null; then
        echo "with_window_manager: openbox did not start:" >&2
        cat "$wm_home/log" >&2
        exit 1
    fi
    sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "with_window_manager: openbox did not take the screen within 5 s" >&2
    exit 1
fi

"$@"
