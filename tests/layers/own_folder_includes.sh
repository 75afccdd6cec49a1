#!/bin/bash
# Every quoted include of the project is written from an include root
# ("output/qt/qt_sheet_surface.h", "tests/support/temp_folder.h"). A quoted
# name is looked up in the including file's own folder before any include
# root, so a name that folder holds is found there whatever the layers
# allow: "qt/qt_sheet_surface.h" written in output/ would reach output/qt/,
# which plain output/ must not see. Names each file and line whose include
# the file's own folder holds, and fails if there is any.
# Usage: own_folder_includes.sh ROOT FOLDER... (FOLDERs relative to ROOT)
set -u
root=$1
shift
status=0
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
while IFS= read -r -d '' file; do
  dir=${file%/*}
  n=0
  while IFS= read -r text || [ -n "$text" ]; do
    n=$((n + 1))
    [[ $text =~ $include ]] || continue
    name=${BASH_REMATCH[1]}
    if [ -e "$dir/$name" ]; then
      echo "${file#"$root"/}:$n: #include \"$name\" is found in the file's own folder; write it from its include root"
      status=1
    fi
  done <"$file"
done < <(cd "$root" && find "$@" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 |
         sort -z | sed -z "s|^|$root/|")
exit $status
