#!/usr/bin/env bash
# Runs the DNS-SD tests of a test binary against a private avahi-daemon.
#
# Avahi multicasts on every interface it sees, so it only ever runs here
# inside a network namespace made for the purpose: a veth pair with
# multicast on and nothing else, a private D-Bus system bus, and a private
# /run. No packet can leave this machine. Where that cannot be set up (not
# root, tools missing), the binary runs without the daemon and the DNS-SD
# tests skip themselves with a message saying so.
set -u

binary=$1
filter='DnsSd*'

if [ "${2:-}" != "--inside" ]; then
    if [ "$(id -u)" -ne 0 ] || ! command -v avahi-daemon >/dev/null || ! command -v dbus-daemon >/dev/null \
        || ! command -v unshare >/dev/null || ! command -v ip >/dev/null \
        || ! unshare --net --mount true 2>/dev/null; then
        echo "No private network namespace for avahi-daemon here; the DNS-SD tests will skip."
        exec "$binary" --gtest_filter="$filter"
    fi
    exec unshare --net --mount --propagation private -- "$0" "$binary" --inside
fi

# From here on: inside the new namespaces.
set -e
work=$(mktemp -d /tmp/mirvo-dnssd.XXXXXX)
avahi_pid=
bus_pid=
cleanup() {
    [ -n "$avahi_pid" ] && kill "$avahi_pid" 2>/dev/null || true
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
    umount /run 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mount -t tmpfs -o mode=755 tmpfs /run
mkdir -p /run/avahi-daemon

ip link set lo up
ip link add mvdnssd0 type veth peer name mvdnssd1
ip addr add 10.213.77.1/24 dev mvdnssd0
ip addr add 10.213.77.2/24 dev mvdnssd1
ip link set mvdnssd0 multicast on up
ip link set mvdnssd1 multicast on up

cat > "$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile &
bus_pid=$!
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system_bus_socket"
for _ in $(seq 100); do [ -S "$work/system_bus_socket" ] && break; sleep 0.05; done

cat > "$work/avahi.conf" <<CONF
[server]
host-name=mirvo-dnssd-test
use-ipv4=yes
use-ipv6=no
allow-interfaces=mvdnssd0
enable-dbus=yes
ratelimit-interval-usec=0
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
publish-addresses=yes
[reflector]
enable-reflector=no
CONF
avahi-daemon -f "$work/avahi.conf" --no-drop-root --no-chroot --no-rlimits --no-proc-title >"$work/avahi.log" 2>&1 &
avahi_pid=$!
for _ in $(seq 200); do grep -q "Server startup complete" "$work/avahi.log" 2>/dev/null && break; sleep 0.05; done
if ! grep -q "Server startup complete" "$work/avahi.log"; then
    echo "avahi-daemon did not start:"; cat "$work/avahi.log"; exit 1
fi

set +e
MIRVO_DNSSD_TEST=1 "$binary" --gtest_filter="$filter"
status=$?
exit $status
