# bash completion of tlx, tlx_csv, tlx_inspect, tlx_demo and tlx_report (installed once under each program's name,
# as bash-completion loads a command's completion from the file of its name).
#
# The words of each command and subcommand: its subcommands, its options, and what an option's value
# or an argument is. The tests (tests/install/completion_test.cpp) hold these tables to each program's
# --help: a subcommand or option added to a program must be added here too.

# Subcommands, by command (the program and the subcommands before them).
declare -gA _tlx_subcommands=(
  [tlx_csv]="export import split units undo"
  [tlx_csv export]="prices sectors signals catalogue portfolio"
  [tlx_csv import]="prices share shares"
  [tlx_report]="signals"
)

# Options, by command.
declare -gA _tlx_options=(
  [tlx]="-h --help --version -d --dir --new-system --daily --script --keys --screen-out --attributes
         --graphics-modes --date --time --printer --print-command --blink-bright-bg --colours --colors --graphics
         --window --window-scale --window-font --full-screen"
  [tlx_csv]="-h --help --version"
  [tlx_csv export]="-h --help"
  [tlx_csv export prices]="-h --help -d --dir -o --output --from --to --shares"
  [tlx_csv export sectors]="-h --help -d --dir -o --output --from --to --sectors"
  [tlx_csv export signals]="-h --help -d --dir -o --output --from --to --share"
  [tlx_csv export catalogue]="-h --help -d --dir -o --output"
  [tlx_csv export portfolio]="-h --help -d --dir -o --output"
  [tlx_csv import]="-h --help"
  [tlx_csv import prices]="-h --help -d --dir --dry-run --signals --accept-moves"
  [tlx_csv import share]="-h --help -d --dir --dry-run --signals --accept-moves --pounds --adj-close --date-order --code
         --name --sector"
  [tlx_csv import shares]="-h --help -d --dir --dry-run --signals --accept-moves --pounds --adj-close --date-order --code"
  [tlx_csv split]="-h --help -d --dir --share --date --ratio --dry-run"
  [tlx_csv units]="-h --help -d --dir --share --dry-run"
  [tlx_csv undo]="-h --help -d --dir --list --force"
  [tlx_report]="-h --help --version"
  [tlx_report signals]="-h --help -d --dir --from --to --horizons --share --shares --include-index --enter --leave
         --cost --csv --trades --pdf --png -q --quiet"
  [tlx_inspect]="-h --help --version -d --dir --share --sector --from --to --record"
  [tlx_demo]="-h --help --version -d --dir --seed --shares --periods --daily --full --end --force"
)

# The options that take a value, and what it is: dir, file, text (nothing to offer) or the words it
# may be. An option missing here is a flag. (--new-system's DIR may be left out.)
declare -gA _tlx_values=(
  [-d]=dir [--dir]=dir [--new-system]=dir
  [--script]=file [--screen-out]=file [--printer]=file [-o]=file [--output]=file
  [--keys]=text [--date]=text [--time]=text [--print-command]=text [--from]=text [--to]=text
  [--shares]=text [--sectors]=text [--share]=text [--sector]=text [--code]=text [--name]=text
  [--record]=text [--seed]=text [--periods]=text [--end]=text
  [--ratio]=text [--horizons]=text [--cost]=text
  [--enter]=text [--leave]=text [--date-order]="dmy mdy ymd"
  [--csv]=file [--trades]=file [--pdf]=file [--png]=dir
  [--graphics-modes]="2,8,9 2,8 2,9 8,9 2 8 9 none"
  [--colours]="auto 16 8 mono" [--colors]="auto 16 8 mono"
  [--graphics]="auto sixel kitty iterm2 symbols"
  [--window-scale]="1 2 3 4" [--window-font]="14 16"
)

# A command's arguments: dir (a data directory), file (a data directory, then a file), none; and the
# words offered beside the files.
declare -gA _tlx_arguments=(
  [tlx]=none
  [tlx_demo]=dir
  [tlx_inspect]=file
  [tlx_csv split]=dir
  [tlx_csv units]=dir
  [tlx_csv undo]=dir
  [tlx_report signals]=dir
)
declare -gA _tlx_argument_words=(
  [tlx_inspect]="PARAM.T date.T DB.T DBSEC.T NAM.T SNAM.T SIG1.T SIG2.T SIG3.T SIG4.T SIG5.T SIG6.T SIG7.T
                 SIG8.T UNITS.T"
)

_tlx_complete() {
  local cur=${COMP_WORDS[COMP_CWORD]} command=${COMP_WORDS[0]##*/} word kind i
  COMPREPLY=()
  # The command so far: the program and the subcommands typed, passing over options and their values.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -n ${_tlx_values[$word]+x} ]]; then
      # The option's value (--new-system may have none: an option follows it).
      if ((i + 1 < COMP_CWORD)) && [[ $word != --new-system || ${COMP_WORDS[i + 1]} != -* ]]; then ((i++)); fi
      continue
    fi
    if [[ " ${_tlx_subcommands[$command]} " == *" $word "* ]]; then command+=" $word"; fi
  done
  # The value of an option.
  if ((COMP_CWORD > 1)); then
    word=${COMP_WORDS[COMP_CWORD - 1]}
    kind=${_tlx_values[$word]-}
    if [[ -n $kind && ( $word != --new-system || $cur != -* ) ]]; then
      case $kind in
        dir) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
        file) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
        text) ;;
        *) mapfile -t COMPREPLY < <(compgen -W "$kind" -- "$cur") ;;
      esac
      return 0
    fi
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "${_tlx_options[$command]}" -- "$cur")
  elif [[ -n ${_tlx_subcommands[$command]-} ]]; then
    mapfile -t COMPREPLY < <(compgen -W "${_tlx_subcommands[$command]}" -- "$cur")
  else
    case ${_tlx_arguments[$command]-file} in
      none) mapfile -t COMPREPLY < <(compgen -W "${_tlx_options[$command]}" -- "$cur") ;;
      dir) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
      *)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur"; compgen -W "${_tlx_argument_words[$command]-}" -- "$cur")
        ;;
    esac
  fi
  return 0
}

# Every program of the options table (its entries without a subcommand).
for _tlx_program in "${!_tlx_options[@]}"; do
  [[ $_tlx_program == *" "* ]] || complete -F _tlx_complete "$_tlx_program"
done
unset _tlx_program
