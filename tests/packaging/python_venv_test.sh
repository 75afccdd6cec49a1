#!/usr/bin/env bash
# The Python module as a user of another Python installs it: pip installs
# client/python into a fresh virtualenv (offline, with the distribution's
# setuptools and wheel), the virtualenv's python sends a report to a real VURNA
# server, and help(vurna_client) shows the module's description.
#   python_venv_test.sh PYTHON3 SOURCE_DIR VURNA_PROGRAM VERSION
set -uo pipefail
python=$1 source=$2 vurna=$3 version=$4
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The virtualenv sees the system's packages for one reason: an offline
# build needs the wheel package, which pip would fetch online.
"$python" -m venv --system-site-packages "$work/venv" >"$work/venv.log" 2>&1 ||
  { cat "$work/venv.log" >&2; fail "$python -m venv failed"; }
py=$work/venv/bin/python
# pip builds in the folder it is given: a copy keeps the sources clean.
cp -r "$source/client/python" "$work/module"
"$py" -m pip install --quiet --no-build-isolation --no-index "$work/module" >"$work/pip.log" 2>&1 ||
  { cat "$work/pip.log" >&2; fail "pip install client/python failed"; }
shown=$("$py" -m pip show vurna-client 2>/dev/null | sed -n 's/^Version: //p')
[ "$shown" = "$version" ] || fail "pip installed version '$shown', the build's is $version"
where=$(cd "$work" && "$py" -c 'import vurna_client; print(vurna_client.__file__)') ||
  fail "the virtualenv's python cannot import vurna_client"
case $where in "$work/venv/"*) ;; *) fail "vurna_client came from $where, not the virtualenv" ;; esac
shown=$(cd "$work" && "$py" -c 'import pydoc, vurna_client; print(pydoc.render_doc(vurna_client, renderer=pydoc.plaintext))') ||
  fail "help(vurna_client) failed"
grep -A1 '^DESCRIPTION$' <<<"$shown" | grep -Eq '^    [A-Za-z]' || fail "help(vurna_client) does not show the module's description"

# A real server in a runtime folder of the test's own.
mkdir -m 700 "$work/rt"
XDG_RUNTIME_DIR=$work/rt "$vurna" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do
  [ -S "$work/rt/VURNA" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/server.log" >&2; fail "vurna ended before it served"; }
  sleep 0.1
done
[ -S "$work/rt/VURNA" ] || { cat "$work/server.log" >&2; fail "vurna did not offer its socket within 10 s"; }
said=$(cd "$work" && XDG_RUNTIME_DIR=$work/rt timeout 30 "$py" - <<'PY'
import vurna_client
c = vurna_client.connect()
c.open()
for command in ["SETPAGE(80,60,VERTICAL)", "GOTOXY(10,5)", "PRINT(Total due)"]:
    c.exec(command)
print("VURNA confirmed", c.close(), "commands")
PY
) || { cat "$work/server.log" >&2; fail "the report was not sent: $said"; }
[ "$said" = "VURNA confirmed 3 commands" ] || fail "the virtualenv's python said: $said"
kill -0 "$server" 2>/dev/null || { cat "$work/server.log" >&2; fail "vurna ended after the report"; }
echo "ok: pip installed vurna_client $version into a virtualenv, which sent a report"
