#!/usr/bin/env bash
# The desktop metadata as software centres and desktops read it: the
# AppStream metainfo without network checks, every desktop entry, and the
# metainfo's launchable and media type pointing at what is installed.
#   desktop_data_test.sh DATA_DIR
set -uo pipefail
data=$1
failed=0
metainfo=$data/org.vurna.vurna.metainfo.xml
if out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
  echo "ok: $(basename "$metainfo") validates"
else
  echo "FAIL: appstreamcli validate --no-net $metainfo:" >&2; echo "$out" >&2; failed=1
fi
for entry in "$data"/*.desktop; do
  if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ]; then
    echo "ok: $(basename "$entry") validates"
  else
    echo "FAIL: desktop-file-validate $entry:" >&2; echo "$out" >&2; failed=1
  fi
done
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$data/$launchable" ] || { echo "FAIL: launchable '$launchable' is not in $data" >&2; failed=1; }
mediatype=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo")
grep -q "type=\"$mediatype\"" "$data/vurna-report.xml" ||
  { echo "FAIL: media type '$mediatype' is not defined in vurna-report.xml" >&2; failed=1; }
exit $failed
