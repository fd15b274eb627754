# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for quillet-split: options, profile names and --set keys.

_quillet_split() {
  local cur prev
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  case "$prev" in
    --profile | --list-choices)
      # The names come from the installed profile database, so they are always current.
      local names
      names="$("${COMP_WORDS[0]}" --list-profiles 2>/dev/null | cut -f1)"
      COMPREPLY=($(compgen -W "$names" -- "$cur"))
      return
      ;;
    --set)
      COMPREPLY=($(compgen -S = -W "video-quality video-size frame-rate aspect audio-quality sample-rate" -- "$cur"))
      compopt -o nospace 2>/dev/null
      return
      ;;
    --split-at)
      COMPREPLY=($(compgen -W "scenes black silence" -- "$cur"))
      return
      ;;
    --cut)
      COMPREPLY=($(compgen -W "keyframe exact" -- "$cur"))
      return
      ;;
    --segments-from | --export-cuts | --from-plan)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    -o | --output-folder)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    --start | --end | --clips | --every | --every-mb | --jobs | --disc-label | --segment)
      return
      ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "--start --end --clips --every --every-mb --profile --set
      --output-folder -o --jobs --cut --disc-label --json --list-profiles --list-choices
      --split-at --list-cut-points --segment --segments-from --at-chapters --export-cuts --plan
      --from-plan --index --version
      --help" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _quillet_split quillet-split
