#!/usr/bin/env bash
# Bash completion of vurna, vurna-send and vurna-render in a folder of real
# files: each row types a command line and names what must be offered
# (exactly, in any order, separated by '|'). The printer row asks the print system given by
# CUPS_SERVER for its queues; without it that row is skipped.
#   completion_test.sh COMPLETION
set -uo pipefail
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir -p reports 'two words'
touch invoice.VRN listing.vrn Mixed.Vrn notes.txt out.pdf page.PNG 'two words/a b.VRN'

# shellcheck source=/dev/null
source "$completion"

# Completes the words given (the last one is the word under the cursor) and
# prints what is offered, sorted, joined by '|'.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  local function
  function=$(complete -p "$1" | sed -E 's/.*-F ([^ ]+) .*/\1/')
  "$function" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | paste -sd'|' -
}

failed=0
row() {
  local name=$1 want=$2
  shift 2
  local got
  got=$(offered "$@")
  want=$(printf '%s\n' "$want" | tr '|' '\n' | sed '/^$/d' | sort | paste -sd'|' -)
  if [ "$got" == "$want" ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: '$*' offers '$got', want '$want'" >&2
    failed=1
  fi
}

row "vurna offers report files in any case and folders" \
    "Mixed.Vrn|invoice.VRN|listing.vrn|reports|two words" vurna ""
row "vurna options" "--delete|--autostart|--help|--version|--" vurna --
row "vurna --delete takes a report file" "invoice.VRN" vurna --delete inv
row "vurna descends into a folder with blanks in its name" "two words/a b.VRN" vurna "two words/"
row "vurna-send options" "-|-c|--command|-w|--wait|-t|--timeout|--start|--print-window|-h|--help|--version|--" vurna-send -
row "vurna-send long options starting --w" "--wait" vurna-send --w
row "vurna-send offers reports and standard input" \
    "-|Mixed.Vrn|invoice.VRN|listing.vrn|reports|two words" vurna-send ""
row "vurna-send -c takes a command, not a file" "" vurna-send -c ""
row "vurna-send --wait takes seconds" "" vurna-send --wait ""
row "vurna-send --command= takes a command" "" vurna-send --command=
row "vurna-send --command = split at the equals sign" "" vurna-send --command =
row "vurna-render options starting --pa" "--page|--pages|--paper" vurna-render --pa
row "vurna-render -o offers PDF and PNG files, folders and standard output" \
    "-|out.pdf|page.PNG|reports|two words" vurna-render invoice.VRN -o ""
row "vurna-render --paper sizes" "A4|A3|A5" vurna-render --paper A
row "vurna-render --format for standard output" "pdf|png" vurna-render -o - --format ""
row "vurna-render --output= offers PDF and PNG files" "--output=out.pdf" vurna-render --output=o
row "vurna-render --paper=L as one word" "--paper=Letter|--paper=Legal" vurna-render --paper=L
row "vurna-render --paper = L split at the equals sign" "Letter|Legal" vurna-render --paper = L
row "vurna-render --copies takes a number" "" vurna-render --copies ""
row "vurna-render after -- only reports" "" vurna-render -- --ch
row "vurna-render --check then reports" "invoice.VRN" vurna-render --check invoice.VRN i

if [ -n "${CUPS_SERVER:-}" ] && [ -S "$CUPS_SERVER" ] && lpstat -e >/dev/null 2>&1; then
  queues=$(lpstat -e | paste -sd'|' -)
  row "vurna-render --printer offers the print system's queues" "$queues" vurna-render --printer ""
  row "vurna-render --printer=vurna- as one word" \
      "$(lpstat -e | grep '^vurna-' | sed 's/^/--printer=/' | paste -sd'|' -)" vurna-render --printer=vurna-
  case "|$queues|" in
    *"|vurna-test-pdf|"*) ;;
    *) echo "FAIL: the private print system has no queue vurna-test-pdf ($queues)" >&2; failed=1 ;;
  esac
else
  echo "SKIPPED: printer rows: no print system at CUPS_SERVER='${CUPS_SERVER:-}'"
fi
exit $failed
