#!/usr/bin/env bash
# Facts that the documents say in one place, to which the others point:
# where the socket is without XDG_RUNTIME_DIR (vurna(1)), and the wire's
# messages (vurna(1)); a relative PICTURE name a client sends is found in
# the sender's folder (vurna-report(5) says so).
#   said_once_test.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
documents=(man/*.scd README.md INSTALL.md client/include/vurna-client.h tools/send_options.cpp)
failed=0
said_in() {  # said_in PATTERN WHERE WHAT
  local found
  found=$(grep -l -E -e "$1" "${documents[@]}" | sort | xargs)
  [ "$found" = "$2" ] || { echo "FAIL: $3 is said in: $found (only in $2)" >&2; failed=1; }
}
said_in '/tmp/vurna-|/run/user' man/vurna.1.scd "where the socket is without XDG_RUNTIME_DIR"
said_in '^\|  \*CLOSE WINDOW\*' man/vurna.1.scd "the wire's table of messages"
said_in 'ERROR bad folder' man/vurna.1.scd "the answer to a bad FOLDER"
grep -q "In a conversation it is found in the sender's folder" man/vurna-report.5.scd ||
  { echo "FAIL: vurna-report(5) does not say that a client's picture names are found in its folder" >&2; failed=1; }
[ $failed -eq 0 ] && echo "ok: each fact in one place"
exit $failed
