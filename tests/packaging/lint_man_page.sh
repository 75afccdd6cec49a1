#!/usr/bin/env bash
# Formats a manual page as man and lintian do and fails on any warning,
# and on a placeholder the build left unfilled.
#   lint_man_page.sh PAGE
set -uo pipefail
page=$1
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
  echo "FAIL: $page does not format cleanly (status $status):" >&2
  echo "$warnings" >&2
  exit 1
fi
if grep -n '@[A-Z_]*@' "$page" >&2; then
  echo "FAIL: $page holds a placeholder the build did not fill" >&2
  exit 1
fi
if ! grep -q '^\.SH NAME' "$page"; then
  echo "FAIL: $page has no NAME section" >&2
  exit 1
fi
echo "ok: $page"
