#!/usr/bin/env bash
# Names every symbol that ARCHITECTURE.md's glossary spells in backticks and
# that no source file under the folders given holds, one line each, and
# fails if there is any. A name ending in * stands for the names it begins.
# usage: glossary_names.sh ROOT FOLDER...
set -euo pipefail
root=$1
shift
cd "$root"
missing=0
while read -r name; do
  prefix=${name%\*}
  if [ "$prefix" = "$name" ]; then pattern="\\b${name}\\b"; else pattern="\\b${prefix}"; fi
  if ! grep -rqE "$pattern" --include='*.cpp' --include='*.h' "$@"; then
    echo "ARCHITECTURE.md: the glossary's \`$name\` names nothing in $*"
    missing=1
  fi
done < <(sed -n '/^## Glossary/,$p' ARCHITECTURE.md | grep '^| ' | grep -o '`[^`]*`' | tr -d '`' |
         grep -E '^[A-Za-z_][A-Za-z0-9_]*\*?$' | sort -u)
exit "$missing"
