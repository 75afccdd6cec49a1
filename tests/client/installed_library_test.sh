#!/bin/sh
# cmake --install puts libvurna-client, its header, its pkg-config file, its
# CMake package and the Python module in place under the prefix it is
# given: a C program builds against them with pkg-config alone, another
# with find_package(VurnaClient); the library exports only its vurna_*
# calls; the installed vurna-send and Python module run from where they
# landed; and the install runs no systemctl (enabling the socket is the
# package's or the user's).
# Usage: installed_library_test.sh BUILD_DIR SOURCE_DIR [CFLAGS]
# (CFLAGS: the sanitizer flags the library was built with, if any)
set -eu
build=$1
source=$2
cflags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "installed_library_test: $*" >&2; exit 1; }

# An install into a prefix of its own, as a user installs below the home
# folder, with a systemctl on the PATH that records any call.
mkdir "$work/spy"
printf '#!/bin/sh\necho "systemctl $*" >> "%s/systemctl-calls"\n' "$work" >"$work/spy/systemctl"
chmod +x "$work/spy/systemctl"
root=$work/prefix
PATH="$work/spy:$PATH" cmake --install "$build" --prefix "$root" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install --prefix $root failed"; }
[ ! -e "$work/systemctl-calls" ] || fail "cmake --install ran $(cat "$work/systemctl-calls")"

test -f "$root/include/vurna-client.h" || fail "no header"
pc=$(find "$root" -name vurna-client.pc)
test -n "$pc" || fail "no pkg-config file"
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
test "$(pkg-config --variable=prefix vurna-client)" = "$root" ||
  fail "the pkg-config file names the prefix $(pkg-config --variable=prefix vurna-client), not $root"
libdir=$(pkg-config --variable=libdir vurna-client)
test -e "$libdir/libvurna-client.so" || fail "pkg-config's libdir $libdir holds no library"

exported=$(nm -D --defined-only "$libdir/libvurna-client.so" | awk '{print $3}' | grep -v '^vurna_' || true)
test -z "$exported" || fail "exports more than its calls: $exported"

# The C program of vurna-client(3) and of the README is the example's.
tail -n +2 "$source/client/examples/send_report.c" >"$work/example.c"
sed -n "/^cat > send-report.c <<'EOF'\$/,/^EOF\$/p" "$source/README.md" | sed '1d;$d' >"$work/readme.c"
cmp -s "$work/example.c" "$work/readme.c" ||
  fail "the README's C program differs from client/examples/send_report.c"
page=$build/man/vurna-client.3
if [ -f "$page" ]; then
  MANWIDTH=200 man -l -Tutf8 "$page" 2>/dev/null | col -bx |
    sed -n '/^ *#include <stdio.h>$/,/^ *}$/p' | sed 's/^           //' >"$work/page.c"
  cmp -s "$work/example.c" "$work/page.c" ||
    fail "the C program of vurna-client(3) differs from client/examples/send_report.c: $(diff "$work/example.c" "$work/page.c")"
fi

# shellcheck disable=SC2046,SC2086
cc -Wall -Wextra -Werror $cflags "$work/example.c" -o "$work/send-report" \
  $(pkg-config --cflags --libs vurna-client) || fail "the C program does not build with pkg-config"
mkdir -m 700 "$work/rt"
said=$(XDG_RUNTIME_DIR=$work/rt LD_LIBRARY_PATH=$libdir "$work/send-report" 2>&1) && fail "sent without a server"
case $said in
  "send-report: no VURNA server is running ($work/rt/VURNA: No such file or directory)") ;;
  *) fail "the C example said: $said" ;;
esac

# find_package(VurnaClient) and Vurna::client; the program checks a
# report in-process with vurna_check().
cmake -S "$source/tests/client/find_package" -B "$work/user" -DCMAKE_PREFIX_PATH="$root" \
  -DCMAKE_C_FLAGS="$cflags" >"$work/user.log" 2>&1 ||
  { cat "$work/user.log" >&2; fail "find_package(VurnaClient) failed"; }
cmake --build "$work/user" >"$work/user.log" 2>&1 ||
  { cat "$work/user.log" >&2; fail "the program does not build against Vurna::client"; }
report='SETPAGE(80,60,VERTICAL)\nPRNT(Total due)\nGOTOXY(10,5)\nGOTOXY(ten,5)\n'
status=0
said=$(printf "$report" | LD_LIBRARY_PATH=$libdir "$work/user/check-report") || status=$?
test $status -eq 1 || fail "vurna_check found no rejected command (status $status): $said"
test "$(echo "$said" | wc -l)" -eq 2 || fail "vurna_check listed other than the two rejected commands: $said"
expected=$(printf "$report" | QT_QPA_PLATFORM=offscreen "$root/bin/vurna-render" --check - 2>&1) || true
test "$said" = "$expected" || fail "vurna_check listed: $said; vurna-render --check: $expected"
said=$(printf 'SETPAGE(80,60,VERTICAL)\r\nPRINT(Total due)\r\n' | LD_LIBRARY_PATH=$libdir "$work/user/check-report") ||
  fail "vurna_check rejected a sound report: $said"

version=$("$root/bin/vurna-send" --version) || fail "the installed vurna-send does not run"
test "$version" = "vurna-send (VURNA) 1.0" || fail "vurna-send --version said: $version"

module=$(find "$root" -name vurna_client.py)
test -n "$module" || fail "no Python module"
XDG_RUNTIME_DIR=$work/rt PYTHONPATH=$(dirname "$module") python3 - <<'PY' || fail "the Python module failed"
import vurna_client
try:
    vurna_client.connect()
except vurna_client.NoServer as e:
    assert str(e).startswith("no VURNA server is running"), str(e)
else:
    raise SystemExit("connected without a server")
PY
echo "installed library, header, pkg-config file, CMake package and Python module work"
