#!/usr/bin/env bash
# Each theme size folder holds both icons as PNGs of exactly that size.
#   icon_sizes_test.sh ICONS_DIR SIZE...
set -uo pipefail
icons=$1
shift
failed=0
for size in "$@"; do
  for name in vurna application-x-vurna-report; do
    file=$icons/${size}x${size}/$name.png
    if [ ! -f "$file" ]; then
      echo "FAIL: $file is missing" >&2; failed=1; continue
    fi
    # PNG signature, then the IHDR chunk: width and height, 4 bytes each.
    signature=$(od -An -tx1 -N8 "$file" | tr -d ' \n')
    read -r width height < <(od -An -tu1 -j16 -N8 "$file" |
      awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    if [ "$signature" != 89504e470d0a1a0a ] || [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
      echo "FAIL: $file is not a ${size}x${size} PNG (${width}x${height})" >&2; failed=1
    fi
  done
done
[ $failed -eq 0 ] && echo "ok: icons at $*"
exit $failed
