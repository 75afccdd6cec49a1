#!/usr/bin/env bash
# Every option a program's --help names is described in its manual page and
# offered by its bash completion.
#   options_documented.sh PROGRAM MANPAGE COMPLETION
set -uo pipefail
program=$1 page=$2 completion=$3
name=$(basename "$program")

help=$("$program" --help) || { echo "FAIL: $name --help failed" >&2; exit 1; }
# Every option word, leaving out a name written as "--opt=value" anywhere:
# that explains the syntax.
placeholders=$(printf '%s\n' "$help" | grep -oE -- '--?[a-z][a-z-]*=value' | sed 's/=value$//')
options=$(printf '%s\n' "$help" | grep -oE '(^|[^[:alnum:]-])--?[a-z][a-z-]*' |
          sed -E 's/^[^-]*//' | sort -u | grep -vxF -- "${placeholders:-//}")
[ -n "$options" ] || { echo "FAIL: no options found in $name --help" >&2; exit 1; }

manual=$(LC_ALL=C.UTF-8 MANWIDTH=2000 man -l "$page" 2>/dev/null)
offered=$(
  # shellcheck source=/dev/null
  source "$completion"
  COMP_WORDS=("$name" -)
  COMP_CWORD=1
  COMPREPLY=()
  "$(complete -p "$name" | sed -E 's/.*-F ([^ ]+) .*/\1/')"
  printf '%s\n' "${COMPREPLY[@]}"
)

failed=0
for option in $options; do
  if ! grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|$)" <<<"$manual"; then
    echo "FAIL: $name $option is not in its manual page" >&2
    failed=1
  fi
  if ! grep -qxF -- "$option" <<<"$offered"; then
    echo "FAIL: $name $option is not offered by its completion" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "ok: $name:" $options
exit $failed
