#!/usr/bin/env bash
# The Python module as a user of another Python installs it: pip installs
# client/python into a plain virtualenv offline, with nothing but the
# standard library and pip (the module's own build backend), as
# vurna_client(3) says; the wheel is the same when built twice; the
# virtualenv's python sends a report to a real VURNA server, and
# help(vurna_client) shows the module's description.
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

# No package index, no folder of wheels, no pip configuration: offline.
unset PIP_FIND_LINKS PIP_INDEX_URL PIP_EXTRA_INDEX_URL
export PIP_CONFIG_FILE=/dev/null PIP_NO_INDEX=1
"$python" -m venv "$work/venv" >"$work/venv.log" 2>&1 ||
  { cat "$work/venv.log" >&2; fail "$python -m venv failed"; }
py=$work/venv/bin/python
# pip builds in the folder it is given: a copy keeps the sources clean.
cp -r "$source/client/python" "$work/module"
for isolation in "" --no-build-isolation; do
  # shellcheck disable=SC2086
  "$py" -m pip install --quiet --no-index --force-reinstall $isolation "$work/module" >"$work/pip.log" 2>&1 ||
    { cat "$work/pip.log" >&2; fail "pip install --no-index $isolation client/python failed"; }
done
for n in 1 2; do
  "$py" -m pip wheel --quiet --no-index --no-deps -w "$work/wheel$n" "$work/module" >"$work/pip.log" 2>&1 ||
    { cat "$work/pip.log" >&2; fail "pip wheel client/python failed"; }
done
cmp -s "$work"/wheel1/*.whl "$work"/wheel2/*.whl || fail "two wheels of the same sources differ"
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
