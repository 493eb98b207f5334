#!/usr/bin/env bash
# refusals.sh VOLPEX TABLE [ROW...]
#
# Tables of runs refused at start, each row a golden case of its own: a fresh
# working directory holding the table's source, a setup (sh) there, volpex
# run with the row's arguments, and then
#   - the exit status is 2;
#   - standard output is the row's line, byte for byte, and standard error
#     is empty;
#   - every entry of the working directory is as the setup left it (its
#     type, mode, link count, link target, size and bytes), and none is made
#     or removed: the files named by the row are left as they were, and the
#     output, bug.bas and the cassette file are not made.
# TABLE is cassette_refused (the refusals of -c) or cli_output_is (an output
# that is the source or the trace file); ROW names rows to run alone.
#
# volpex runs as golden_test runs it: 20 seconds at most, standard input from
# /dev/null, without the capabilities that let root ignore file modes. With
# VOLPEX_EMULATOR set (wine), the emulator runs VOLPEX_EXE in its place, and
# the rows that VOLPEX_SKIP's file names ("NAME reason" lines) are skipped with
# their reasons, as golden_test skips cases.
set -uo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: refusals.sh VOLPEX TABLE [ROW...]" >&2
  exit 2
fi
volpex="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
table=$2
shift 2
only=("$@")
emulator=${VOLPEX_EMULATOR:-}
if [[ -n $emulator ]]; then
  [[ -n ${VOLPEX_EXE:-} ]] || { echo "VOLPEX_EMULATOR is set, VOLPEX_EXE is not" >&2; exit 2; }
  volpex=$VOLPEX_EXE
fi
skip_file=${VOLPEX_SKIP:-}

# As golden_test does, volpex runs without the capabilities that let root
# ignore file modes.
drop_caps=()
caps=-dac_override,-dac_read_search
if [[ $(id -u) -eq 0 ]] && command -v setpriv > /dev/null &&
  setpriv --bounding-set "$caps" --inh-caps "$caps" true 2> /dev/null; then
  drop_caps=(setpriv --bounding-set "$caps" --inh-caps "$caps")
fi

failures=0
rows=0
fail() { echo "FAIL $*"; }

# Every entry below the working directory: type, mode, link count, size, name,
# link target, then the bytes of each regular file.
snapshot() {
  find . -printf '%y %m %n %s %p -> %l\n' | LC_ALL=C sort
  find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum
}

# A byte string as sed shows it (\r, \t, \ooo, $ at a line's end).
shown() { sed -n l "$1"; }

source_text=
# row NAME LINE SETUP ARGS...: a run refused with status 2 and LINE.
row() {
  local name=$1 line=$2 setup=$3
  shift 3
  if [[ ${#only[@]} -gt 0 ]]; then
    local wanted=0 o
    for o in "${only[@]}"; do [[ $o == "$name" ]] && wanted=1; done
    [[ $wanted -eq 1 ]] || return 0
  fi
  rows=$((rows + 1))
  if [[ -n $skip_file ]]; then
    local skip reason
    while read -r skip reason; do
      if [[ $skip == "$name" ]]; then echo "skip $name: ${reason:-skipped}"; return 0; fi
    done < "$skip_file"
  fi
  local work out
  work=$(mktemp -d "${TMPDIR:-/tmp}/volpex-$name-XXXXXX")
  out=$(mktemp -d "${TMPDIR:-/tmp}/volpex-$name-run-XXXXXX")
  printf '%s' "$source_text" > "$work/src.bas"
  if ! (cd "$work" && sh -c "$setup") > "$out/setup" 2>&1; then
    fail "$name: setup failed: $(cat "$out/setup")"
    failures=$((failures + 1))
    return 0
  fi
  (cd "$work" && snapshot) > "$out/before"
  (cd "$work" && "${drop_caps[@]}" timeout -s KILL 20 ${emulator:+"$emulator"} "$volpex" "$@") \
    < /dev/null > "$out/stdout" 2> "$out/stderr"
  local status=$? bad=0
  printf '%s\n' "$line" > "$out/expected"
  (cd "$work" && snapshot) > "$out/after"
  if [[ $status -eq 137 ]]; then fail "$name: volpex did not finish within 20 s and was killed"; bad=1
  elif [[ $status -ne 2 ]]; then fail "$name: status $status, not 2"; bad=1; fi
  if ! cmp -s "$out/stdout" "$out/expected"; then
    fail "$name: standard output differs"
    echo "  expected:"; shown "$out/expected" | sed 's/^/    /'
    echo "  actual:"; shown "$out/stdout" | sed 's/^/    /'
    bad=1
  fi
  if [[ -s $out/stderr ]]; then
    fail "$name: standard error must be empty, but it holds:"; sed 's/^/    /' "$out/stderr"; bad=1
  fi
  if ! cmp -s "$out/before" "$out/after"; then
    fail "$name: a file changed, was made or was removed"
    diff "$out/before" "$out/after" | sed 's/^/    /'
    bad=1
  fi
  if [[ $bad -eq 0 ]]; then
    echo "ok   $name"
    chmod -R u+rwx "$work" 2> /dev/null
    rm -rf "$work" "$out"
  else
    failures=$((failures + 1))
    local a rerun="cd $work && $volpex"
    for a in "$@"; do rerun+=" '$a'"; done
    echo "  kept: $work (after the run); rerun: $rerun </dev/null"
  fi
}

case $table in
cassette_refused)
  # The refusals of -c at start.
  source_text=$(cat << 'EOF'
' GUESS THE NUMBER, FOR THE CASSETTE
#CONSTANT HIGHEST = 50
START CLS
 SECRET = RND(HIGHEST)
 TRIES = 0
ASK INPUT "YOUR GUESS"; GUESS
 TRIES = TRIES + 1
 IF GUESS < SECRET THEN PRINT "HIGHER": GOTO ASK
 IF GUESS > SECRET THEN PRINT "LOWER": GOTO ASK
 PRINT "RIGHT IN"; TRIES; "TRIES"
 INPUT "AGAIN (Y/N)"; AGAIN$
 IF AGAIN$ = "Y" THEN START
 END
EOF
  )$'\n'
  row cassette_refused_ending "volpex: cassette file GUESS.TAP must end in .cas or .wav" "" \
    src.bas -oGUESS.BAS -cGUESS.TAP
  row cassette_refused_folder_missing \
    "volpex: cannot use cassette file nowhere/GUESS.CAS: No such file or directory" "" \
    src.bas -oGUESS.BAS -cnowhere/GUESS.CAS
  row cassette_refused_hard_links \
    "volpex: cannot use cassette file TAPE.CAS: it has more than one hard link, and the others would keep the old tape" \
    'printf "OLD TAPE" > TAPE.CAS; ln TAPE.CAS OTHER.CAS' \
    src.bas -oGUESS.BAS -cTAPE.CAS
  row cassette_refused_is_disk_image "volpex: cassette file ./GAMES.CAS is the disk image GAMES.CAS" "" \
    src.bas -oGUESS.BAS -dGAMES.CAS -c./GAMES.CAS
  row cassette_refused_is_output "volpex: cassette file GUESS.CAS is the output file GUESS.CAS" "" \
    src.bas -oGUESS.CAS -cGUESS.CAS
  row cassette_refused_is_source "volpex: cassette file tape.cas is the source file src.bas" \
    'ln src.bas tape.cas' \
    src.bas -oGUESS.BAS -ctape.cas
  row cassette_refused_is_trace "volpex: cassette file tape.cas is the trace file bug.bas" \
    'printf "TRACE\r\n" > bug.bas; ln bug.bas tape.cas' \
    src.bas -oGUESS.BAS -ctape.cas
  row cassette_refused_name_too_long \
    "volpex: output name GUESSING1.BAS does not fit a CoCo cassette: 1-8 characters before the dot, of A-Z 0-9 _ - ! # % & ( ) @" "" \
    src.bas -oGUESSING1.BAS -cGUESS.CAS
  row cassette_refused_name_after_the_comma_too_long \
    "volpex: name GUESSING1 after the comma does not fit a CoCo cassette: 1-8 characters before the dot, of A-Z 0-9 _ - ! # % & ( ) @" "" \
    src.bas -oGUESS.BAS -cGUESS.CAS,GUESSING1
  row cassette_refused_path_empty_before_the_comma "volpex: the cassette file path after -c is empty" "" \
    src.bas -oGUESS.BAS -c,GUESS
  row cassette_refused_name_with_a_blank \
    "volpex: output name MY GAME.BAS does not fit a CoCo cassette: 1-8 characters before the dot, of A-Z 0-9 _ - ! # % & ( ) @" "" \
    src.bas "-oMY GAME.BAS" -cGUESS.CAS
  row cassette_refused_not_a_regular_file "volpex: cannot use cassette file TAPE.CAS: not a regular file" \
    'mkdir TAPE.CAS' \
    src.bas -oGUESS.BAS -cTAPE.CAS
  row cassette_refused_path_empty "volpex: the cassette file path after -c is empty" "" \
    src.bas -oGUESS.BAS -c
  row cassette_refused_read_only "volpex: cannot use cassette file TAPE.CAS: it is read-only" \
    'printf "OLD TAPE" > TAPE.CAS; chmod 444 TAPE.CAS' \
    src.bas -oGUESS.BAS -cTAPE.CAS
  ;;
cli_output_is)
  # An output that is the source or the trace file, by its name or through a
  # link; an old trace file beside it is left as it was.
  source_text=$' PRINT 1\n'
  old_trace='printf "\r\n****** 1 old trace" > bug.bas'
  row cli_output_is_source_by_name "volpex: output file src.bas is the source file src.bas" "" \
    src.bas -osrc.bas
  row cli_output_is_source_hard_link "volpex: output file hard.bas is the source file src.bas" \
    'ln src.bas hard.bas' \
    src.bas -ohard.bas
  row cli_output_is_source_symbolic_link "volpex: output file soft.bas is the source file src.bas" \
    "$old_trace; ln -s src.bas soft.bas" \
    src.bas -osoft.bas
  row cli_output_is_trace_by_name "volpex: output file bug.bas is the trace file bug.bas" "" \
    src.bas -obug.bas
  row cli_output_is_trace_by_name_existing "volpex: output file bug.bas is the trace file bug.bas" \
    "$old_trace" \
    src.bas -obug.bas
  row cli_output_is_trace_dangling_link "volpex: output file trace.bas is the trace file bug.bas" \
    'ln -s bug.bas trace.bas' \
    src.bas -otrace.bas
  row cli_output_is_trace_hard_link "volpex: output file trace.bas is the trace file bug.bas" \
    "$old_trace; ln bug.bas trace.bas" \
    src.bas -otrace.bas
  row cli_output_is_trace_symbolic_link "volpex: output file trace.bas is the trace file bug.bas" \
    "$old_trace; ln -s bug.bas trace.bas" \
    src.bas -otrace.bas
  ;;
*)
  echo "refusals.sh: no table $table (cassette_refused, cli_output_is)" >&2
  exit 2
  ;;
esac

if [[ $rows -eq 0 ]]; then
  echo "refusals.sh: no row of $table is named ${only[*]}" >&2
  exit 2
fi
echo "$table: $rows rows, $failures failed"
[[ $failures -eq 0 ]]
