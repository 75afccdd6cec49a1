# bash completion for vurna, vurna-send and vurna-render   -*- shell-script -*-
# Installed once under each program's name, so whichever is completed first
# loads the completions of all three.

# Files whose names end in one of the given extensions (any case), and
# folders to descend into.
_vurna_files() {
  local cur=$1 ext pattern IFS=$'\n'
  shift
  compopt -o filenames 2>/dev/null
  COMPREPLY+=($(compgen -d -- "$cur"))
  for ext in "$@"; do
    pattern=$(printf '%s' "$ext" | sed 's/[[:alpha:]]/[\U&\L&]/g')
    COMPREPLY+=($(compgen -f -X "!*.$pattern" -- "$cur"))
  done
  # the option's own "--opt=" when '=' does not break words
  [[ -z ${prefix:-} ]] || COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
}

# Splits the word under the cursor into the option it belongs to and the
# text typed so far, whether or not '=' breaks words: sets opt, cur, prefix,
# and ended when an earlier '--' ended the options.
_vurna_current() {
  local i
  cur=${COMP_WORDS[COMP_CWORD]}
  opt=""
  prefix=""
  ended=""
  ((COMP_CWORD > 0)) && opt=${COMP_WORDS[COMP_CWORD - 1]}
  if [[ $cur == "=" && $opt == --* ]]; then
    cur=""
  elif [[ $opt == "=" ]] && ((COMP_CWORD > 1)); then
    opt=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    opt=${cur%%=*}
    prefix="$opt="
    cur=${cur#*=}
  fi
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == "--" ]] && ended=1
  done
  [[ -z $ended ]] || opt=""
}

# Options when the word begins with '-', else report files.
_vurna_options_or_reports() {
  if [[ -z $ended && $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$1" -- "$cur"))
  else
    _vurna_files "$cur" vrn
  fi
}

_vurna() {
  local cur opt prefix ended
  COMPREPLY=()
  _vurna_current
  _vurna_options_or_reports "--delete --autostart -h --help --version --"
}

_vurna_send() {
  local cur opt prefix ended
  COMPREPLY=()
  _vurna_current
  case $opt in
    -c | --command | -w | --wait | -t | --timeout) return ;;
  esac
  _vurna_options_or_reports "-c --command -w --wait -t --timeout --start --print-window -h --help --version --"
  [[ $cur == "" || $cur == "-" ]] && COMPREPLY+=(-)
}

_vurna_render() {
  local cur opt prefix ended IFS=$' \t\n'
  COMPREPLY=()
  _vurna_current
  case $opt in
    -o | --output)
      _vurna_files "$cur" pdf png
      [[ $cur == "" || $cur == "-" ]] && COMPREPLY+=(-)
      return ;;
    --printer)
      IFS=$'\n'
      COMPREPLY=($(compgen -P "$prefix" -W "$(lpstat -e 2>/dev/null)" -- "$cur"))
      return ;;
    --paper)
      COMPREPLY=($(compgen -P "$prefix" -W "A4 Letter Legal A3 A5" -- "$cur"))
      return ;;
    --format)
      COMPREPLY=($(compgen -P "$prefix" -W "pdf png" -- "$cur"))
      return ;;
    --page | --pages | --zoom | --copies) return ;;
    --save)
      compopt -o filenames 2>/dev/null
      IFS=$'\n'
      COMPREPLY=($(compgen -f -- "$cur"))
      return ;;
  esac
  _vurna_options_or_reports "--check --save -o --output --format --page --zoom --paper
    --pages --copies --print --printer -h --help --version --"
  [[ $cur == "" || $cur == "-" ]] && COMPREPLY+=(-)
}

complete -F _vurna vurna
complete -F _vurna_send vurna-send
complete -F _vurna_render vurna-render
