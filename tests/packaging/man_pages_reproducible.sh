#!/usr/bin/env bash
# The manual pages carry the release's date, not the build's: the date of
# the change log's newest entry, or SOURCE_DATE_EPOCH when the build has it;
# so two builds of the same sources give the same pages, byte for byte.
#   man_pages_reproducible.sh CHANGELOG SCDOC_CMAKE SCDOC EPOCH BUILT_PAGE...
# (EPOCH: what the build passes for the change log's date)
set -uo pipefail
changelog=$1 script=$2 scdoc=$3 epoch=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

signed=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)
released=$(date -u -d "$signed" +%F) || fail "no date in $changelog: $signed"
[ "$(date -u -d "@$epoch" +%F)" = "$released" ] || fail "the build's date $epoch is not the change log's $released"
for page in "$@"; do
  name=$(basename "$page")
  shown=$(sed -n 's/^\.TH "[^"]*" "[^"]*" "\([^"]*\)".*/\1/p' "$page")
  [ "$shown" = "$released" ] || fail "$name shows the date '$shown', not the release's $released"
  # Built twice more: the same page and the same compressed copy.
  for n in 1 2; do
    mkdir -p "$work/$n"
    env -u SOURCE_DATE_EPOCH cmake -DSCDOC="$scdoc" -DIN="$page.scd" \
      -DOUT="$work/$n/$name" -DEPOCH="$epoch" -P "$script" 2>&1 || fail "$name does not build again"
  done
  cmp -s "$page" "$work/1/$name" && cmp -s "$work/1/$name" "$work/2/$name" ||
    fail "$name differs when built again"
  cmp -s "$work/1/$name.gz" "$work/2/$name.gz" || fail "$name.gz differs when built again"
done
# A distribution's build date wins.
first=$1
SOURCE_DATE_EPOCH=86400 cmake -DSCDOC="$scdoc" -DIN="$first.scd" -DOUT="$work/sde" -DEPOCH="$epoch" \
  -P "$script" || fail "$(basename "$first") does not build with SOURCE_DATE_EPOCH"
grep -q '^\.TH "[^"]*" "[^"]*" "1970-01-02"' "$work/sde" || fail "SOURCE_DATE_EPOCH=86400 is not the page's date"
echo "ok: $# pages dated $released, the same when built again"
