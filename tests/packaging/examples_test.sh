#!/usr/bin/env bash
# The example reports, checked from their own folder as a user runs them:
# each row names a report and the --check status it must give. Then the
# logo example printed onto a PDF must carry its picture, and the short
# report of the README must be accepted whole.
#   examples_test.sh VURNA_RENDER EXAMPLES_DIR README
set -uo pipefail
render=$(realpath "$1") examples=$2 readme=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$examples" || exit 1
failed=0

row() {
  local name=$1 report=$2 want=$3 out status
  out=$("$render" --check "$report")
  status=$?
  if [ "$status" -eq "$want" ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: --check $report gave $status, want $want:" >&2
    echo "$out" >&2
    failed=1
  fi
}
row "invoice has no rejected line" invoice.VRN 0
row "invoice with logo finds its picture" invoice-logo.VRN 0
row "listing has no rejected line" listing.VRN 0
row "delivery note shows rejected lines" errors.VRN 1

if "$render" invoice-logo.VRN -o "$work/logo.pdf" 2>"$work/err" &&
   [ "$(pdfimages -list "$work/logo.pdf" | awk 'NR > 2 && $3 == "image"' | wc -l)" -eq 1 ]; then
  echo "ok: the logo is in the invoice's PDF"
else
  echo "FAIL: invoice-logo.VRN printed without its logo:" >&2
  cat "$work/err" >&2
  failed=1
fi

# The fenced block after "A short report:" in the README.
awk '/^A short report:/ { found = 1; next }
     found && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$readme" >"$work/short.VRN"
if [ "$(grep -c . "$work/short.VRN")" -gt 5 ] && "$render" --check "$work/short.VRN" >"$work/out" &&
   [ "$(tail -n 1 "$work/short.VRN")" != PAGE ] && grep -q '^GOTOXY' <(sed -n '/^PAGE$/,$p' "$work/short.VRN"); then
  echo "ok: the README's short report is accepted and sets the position on its second page"
else
  echo "FAIL: the README's short report:" >&2
  cat "$work/short.VRN" "$work/out" >&2
  failed=1
fi
exit $failed
