#!/bin/sh
# cmake --install puts libvurna-client, its header, its pkg-config file and
# the Python module in place: a C program builds against them with
# pkg-config alone, the library exports only its vurna_* calls, and the
# installed vurna-send and Python module run from where they landed.
# Usage: installed_library_test.sh BUILD_DIR SOURCE_DIR [CFLAGS]
# (CFLAGS: the sanitizer flags the library was built with, if any)
set -eu
build=$1
source=$2
cflags=${3:-}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/vurna-test
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
root=$stage$prefix

fail() { echo "installed_library_test: $*" >&2; exit 1; }

test -f "$root/include/vurna-client.h" || fail "no header"
pc=$(find "$root" -name vurna-client.pc)
test -n "$pc" || fail "no pkg-config file"
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
libdir=$(pkg-config --variable=libdir vurna-client)
test -e "$libdir/libvurna-client.so" || fail "pkg-config's libdir $libdir holds no library"

exported=$(nm -D --defined-only "$libdir/libvurna-client.so" | awk '$2 == "T" {print $3}' | grep -v '^vurna_' || true)
test -z "$exported" || fail "exports more than its calls: $exported"

# The README's C program, as it stands there, is the example's.
sed -n "/^cat > send-report.c <<'EOF'\$/,/^EOF\$/p" "$source/README.md" | sed '1d;$d' >"$stage/send-report.c"
tail -n +2 "$source/client/examples/send_report.c" | cmp -s - "$stage/send-report.c" ||
  fail "the README's C program differs from client/examples/send_report.c"
# shellcheck disable=SC2046,SC2086
cc -Wall -Wextra -Werror $cflags "$stage/send-report.c" -o "$stage/send-report" \
  $(pkg-config --cflags --libs vurna-client) || fail "the README's C program does not build"
mkdir -m 700 "$stage/rt"
said=$(XDG_RUNTIME_DIR=$stage/rt LD_LIBRARY_PATH=$libdir "$stage/send-report" 2>&1) && fail "sent without a server"
case $said in
  "send-report: no VURNA server is running ($stage/rt/VURNA: No such file or directory)") ;;
  *) fail "the C example said: $said" ;;
esac

version=$("$root/bin/vurna-send" --version) || fail "the installed vurna-send does not run"
test "$version" = "vurna-send (VURNA) 1.0" || fail "vurna-send --version said: $version"

module=$(find "$root" -name vurna_client.py)
test -n "$module" || fail "no Python module"
XDG_RUNTIME_DIR=$stage/rt PYTHONPATH=$(dirname "$module") python3 - <<'PY' || fail "the Python module failed"
import vurna_client
try:
    vurna_client.connect()
except vurna_client.NoServer as e:
    assert str(e).startswith("no VURNA server is running"), str(e)
else:
    raise SystemExit("connected without a server")
PY
echo "installed library, header, pkg-config file and Python module work"
