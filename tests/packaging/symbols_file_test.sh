#!/bin/sh
# The package's symbols file lists exactly what the built library exports
# (a new call needs its line there, with the version that brings it), under
# the library's soname.
#   symbols_file_test.sh LIBRARY SYMBOLS_FILE
set -eu
library=$1 symbols=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nm -D --defined-only "$library" | awk '{print $3}' | sort >"$work/exported"
sed -n 's/^ \([^@ ]*\)@Base .*/\1/p' "$symbols" | sort >"$work/listed"
if ! diff -u --label "listed in $symbols" --label "exported by $library" \
     "$work/listed" "$work/exported" >&2; then
  echo "FAIL: $symbols differs from what $library exports" >&2
  exit 1
fi
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
head -n 1 "$symbols" | grep -qxF "$soname libvurna-client1 #MINVER#" ||
  { echo "FAIL: $symbols does not begin with the soname $soname and its package" >&2; exit 1; }
echo "ok: $symbols lists the $(wc -l <"$work/exported") calls $library exports"
