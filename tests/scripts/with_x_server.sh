#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb), as `xvfb-run -a` does, except that servers
# start one at a time, each taking a free display itself (-displayfd). Servers starting together
# race for a display's lock file: one can take it from another that is still writing it, the two
# then share a display number and a client meets the other's server, whose cookie it lacks (the
# tests failed with "openbox did not start"). Only clients with the run's own cookie may connect.
# The server ends with the command; the command's exit code is the script's.
#
#   with_x_server.sh [-s "SERVER ARGS"] COMMAND [ARGS...]
set -uo pipefail

server_args="-screen 0 1920x1080x24"
if [ "${1:-}" = "-s" ]; then
    server_args=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: with_x_server.sh [-s \"SERVER ARGS\"] COMMAND [ARGS...]" >&2
    exit 2
fi
for tool in Xvfb xauth mcookie flock; do
    command -v "$tool" >/dev/null || { echo "with_x_server: $tool is missing (run scripts/setup)" >&2; exit 1; }
done

run_dir=$(mktemp -d)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; rm -rf "$run_dir"' EXIT

# The server loads every cookie of its file whatever display it names; clients look theirs up by
# the display, known once the server has started.
cookie=$(mcookie)
touch "$run_dir/server-auth" "$run_dir/client-auth"
XAUTHORITY=$run_dir/server-auth xauth -q add :0 . "$cookie"
mkfifo "$run_dir/display"
# One lock for every run on the machine, beside the servers' own lock files; without it (another
# user's file) the server starts as xvfb-run's would.
if exec 9>>/tmp/.tavrel-x-server-start.lock; then
    flock 9
fi 2>/dev/null
# shellcheck disable=SC2086 # the server's arguments are words
Xvfb -displayfd 3 $server_args -nolisten tcp -auth "$run_dir/server-auth" \
    3>"$run_dir/display" 9>&- >"$run_dir/log" 2>&1 &
server_pid=$!
# The server writes its display number once it accepts connections; nothing when it fails.
display=""
read -r display <"$run_dir/display"
if ! [[ $display =~ ^[0-9]+$ ]]; then
    echo "with_x_server: Xvfb did not start:" >&2
    cat "$run_dir/log" >&2
    exit 1
fi
exec 9>&-
XAUTHORITY=$run_dir/client-auth xauth -q add ":$display" . "$cookie"

DISPLAY=:$display XAUTHORITY=$run_dir/client-auth "$@"
