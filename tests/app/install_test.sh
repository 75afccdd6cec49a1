#!/bin/sh
# Installs the build into a staging folder, as a package would, and checks
# what starts VURNA on a desktop: the systemd user socket and service and
# the XDG autostart entry, each naming the installed program.
#   install_test.sh BUILD_DIR PREFIX USER_UNIT_DIR
# (where the autostart entry goes by the prefix: tests/packaging/install_tree_test.sh)
set -eu
build=$1 prefix=$2 units=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }
under_prefix() { case $1 in /*) echo "$stage$1" ;; *) echo "$stage$prefix/$1" ;; esac; }

DESTDIR=$stage cmake --install "$build" >/dev/null || fail "cmake --install failed"

program=$stage$prefix/bin/vurna
[ -x "$program" ] || fail "no program at $program"
socket=$(under_prefix "$units")/vurna.socket
service=$(under_prefix "$units")/vurna.service
entry=$(find "$stage" -path '*/xdg/autostart/vurna.desktop')
for f in "$socket" "$service" "$entry"; do [ -f "$f" ] || fail "missing $f"; done

grep -qx 'ListenStream=%t/VURNA' "$socket" || fail "the socket does not listen at the runtime folder's VURNA"
grep -qx 'SocketMode=0600' "$socket" || fail "the socket is not private"
grep -qx 'WantedBy=sockets.target' "$socket" || fail "the socket is not wanted by sockets.target"
grep -qx "ExecStart=$prefix/bin/vurna" "$service" || fail "the service does not start $prefix/bin/vurna"
grep -qx 'Requires=vurna.socket' "$service" || fail "the service does not require its socket"
grep -qx 'Exec=vurna --autostart' "$entry" || fail "the autostart entry does not start the server"
grep -qx 'TryExec=vurna' "$entry" || fail "the autostart entry would start a removed program"
grep -qx 'Type=Application' "$entry" || fail "the autostart entry is no application"
grep -qx 'X-systemd-skip=true' "$entry" || fail "the autostart entry is not left to the socket under systemd"

# The unit files as systemd reads them.
if command -v systemd-analyze >/dev/null; then
  cp "$socket" "$service" "$stage/"
  sed -i "s|^ExecStart=.*|ExecStart=$program|" "$stage/vurna.service"
  out=$(cd "$stage" && systemd-analyze verify --man=no ./vurna.socket ./vurna.service 2>&1) ||
    fail "systemd-analyze verify: $out"
fi

"$program" --version | grep -qx 'vurna (VURNA) 1.0' || fail "the installed program does not run"
echo "install test: the units and the autostart entry are in place"
