#!/usr/bin/env bash
# Runs a command inside a network, mount and PID namespace of its own: loopback up with
# multicast, a private system D-Bus and an avahi-daemon limited to lo (none with
# TAVREL_LUMENO_WITHOUT_AVAHI=1; neither bus nor daemon with TAVREL_LUMENO_WITHOUT_BUS=1).
# Nothing leaves the namespace, and everything started in it ends with it.
#
#   lumeno_namespace.sh COMMAND [ARGS...]
#
# Exit 77 (skipped) when the namespace cannot be made, except under CI=true, where that fails.
set -uo pipefail

cannot() {
    echo "lumeno_namespace: $*" >&2
    if [ "${CI:-}" = "true" ]; then exit 1; fi
    exit 77
}

if [ "${TAVREL_LUMENO_NAMESPACE:-}" != "1" ]; then
    command -v unshare >/dev/null || cannot "unshare is missing"
    command -v avahi-daemon >/dev/null || cannot "avahi-daemon is missing (run scripts/setup)"
    command -v dbus-daemon >/dev/null || cannot "dbus-daemon is missing (run scripts/setup)"
    command -v avahi-publish >/dev/null || cannot "avahi-publish is missing (run scripts/setup)"
    command -v ip >/dev/null || cannot "ip is missing (run scripts/setup)"
    user=()
    if [ "$(id -u)" -ne 0 ]; then user=(--map-root-user); fi
    if ! unshare --net --mount --pid --fork "${user[@]}" true 2>/dev/null; then
        cannot "no namespace can be made here"
    fi
    TAVREL_LUMENO_NAMESPACE=1 exec unshare --net --mount --pid --fork --kill-child "${user[@]}" \
        "$0" "$@"
fi

set -e
ip link set lo up
ip link set lo multicast on
ip route add 224.0.0.0/4 dev lo 2>/dev/null || true
mount --make-rprivate / 2>/dev/null || true
mount -t tmpfs tmpfs /run
mkdir -p /run/dbus /run/avahi-daemon
work=$(mktemp -d)
cat >"$work/dbus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
CONF
cat >"$work/avahi.conf" <<'CONF'
[server]
host-name=tavrel-test
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=0
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
publish-addresses=yes
[reflector]
[rlimits]
CONF
if [ "${TAVREL_LUMENO_WITHOUT_BUS:-}" = "1" ]; then
    # A machine without a system bus: the address names a socket nobody made.
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket
    set +e
    "$@"
    exit $?
fi
dbus-daemon --config-file="$work/dbus.conf" --fork
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket
# TAVREL_LUMENO_WITHOUT_AVAHI=1: the bus without the daemon, a machine without DNS-SD.
if [ "${TAVREL_LUMENO_WITHOUT_AVAHI:-}" != "1" ]; then
    avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$work/avahi.conf" >"$work/avahi.log" 2>&1 &
    for _ in $(seq 100); do
        if grep -q "Server startup complete" "$work/avahi.log"; then break; fi
        sleep 0.05
    done
    if ! grep -q "Server startup complete" "$work/avahi.log"; then
        cat "$work/avahi.log" >&2
        cannot "avahi-daemon did not start"
    fi
fi
set +e
"$@"
status=$?
exit $status
