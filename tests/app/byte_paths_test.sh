#!/bin/bash
# vurna and vurna-render as a user runs them, on a report whose file and
# folder names are no valid UTF-8 (Latin-1 names, as old archives hold):
# vurna shows the report (its window "VURNA 1.0" appears on a real X
# server; Ctrl+W closes it) and deletes it on "/D"; vurna-render reads it.
#   byte_paths_test.sh VURNA VURNA_RENDER   (under xvfb-run)
set -u
vurna=$1 render=$2
fail() { echo "byte paths test: $*" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run under xvfb-run"
command -v xdotool >/dev/null || { echo "byte paths test: xdotool is not installed (./dev deps)"; exit 77; }

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
folder=$work/$'d\xe9p'
job=$folder/$'r\xe9port.VRN'
mkdir -p "$folder" && printf 'SETPAGE(80,60,VERTICAL)\r\nGOTOXY(10,5)\r\nPRINT(Hello)\r\n' >"$job"

"$render" --check "$job" || fail "vurna-render cannot read $job"

mkdir -m 700 "$work/run"
XDG_RUNTIME_DIR=$work/run CUPS_SERVER=/nonexistent/vurna-no-spooler.sock QT_QPA_PLATFORM=xcb \
  "$vurna" "$job/D" 2>"$work/err" &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^VURNA 1\.0$' | head -n 1)
[ -n "$window" ] || fail "no window showed the report: $(cat "$work/err")"
sleep 1
xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+w
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "vurna did not end when its window closed"
wait "$pid"; status=$?; pid=
[ "$status" -eq 0 ] || fail "vurna ended with $status: $(cat "$work/err")"
[ -e "$job" ] && fail "/D did not delete $job"
[ -s "$work/err" ] && fail "vurna said: $(cat "$work/err")"
echo "byte paths test: shown and deleted"
exit 0
