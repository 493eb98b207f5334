#!/usr/bin/env bash
# readme_examples.sh VOLPEX_BINARY SOURCE_DIR
#
# Runs every example of SOURCE_DIR/README.md through the real volpex and
# compares what it prints and writes with what the README shows.
#
# In the README an HTML comment line directly before a fenced block marks it:
#
#   <!-- example: NAME source -->               the source program
#   <!-- example: NAME source args: -l -x -->   ... and the switches for the run
#   <!-- example: NAME output -->               the output file (CR LF shown as LF)
#   <!-- example: NAME console -->              commands and what they print
#   <!-- example: NAME console status: 1 -->    ... where volpex exits with 1
#   <!-- example: NAME trace -->                the whole of bug.bas (CR LF as LF,
#                                               trailing blanks not compared)
#   <!-- example: NAME trace-head -->           the first lines of bug.bas (same)
#
# A console block holds lines "$ volpex ARGS..." and "$ echo $?", each followed
# by what it prints; volpex's last line, which may lack a line end, is shown
# as a whole line. The source block of the same NAME is written, before the
# first volpex command with arguments, to the path that command names as its
# source (for "volpex --import NUMBERED", to NUMBERED). A volpex command that no "$ echo $?" follows must exit with the
# marker's status (0 when none is given). Without a console block the run is
# "volpex NAME.bas ARGS -oNAME.out" (no -oNAME.out when ARGS has an -o switch).
# The output block is compared with the file that the last -o switch names.
#
# Every fenced block of the README must be marked, except blocks tagged "sh"
# (commands for the reader to type, not run here).
set -uo pipefail
shopt -s extglob

if [[ $# -ne 2 ]]; then
  echo "usage: readme_examples.sh VOLPEX_BINARY SOURCE_DIR" >&2
  exit 2
fi
volpex="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
readme="$2/README.md"
[[ -x "$volpex" ]] || { echo "no volpex binary at $volpex"; exit 1; }
[[ -f "$readme" ]] || { echo "no README at $readme"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/blocks" "$work/runs"

# --- extract the marked blocks ------------------------------------------------
# Each block goes to blocks/NAME.KIND, its attributes to blocks/NAME.KIND.attr.
# Problems with the markup are printed as "README.md:LINE: ..." lines.
awk -v out="$work/blocks" '
  function fail(msg) { printf "README.md:%d: %s\n", NR, msg; bad = 1 }
  BEGIN { inblock = 0; pending = "" }
  inblock {
    if ($0 ~ /^```[ \t]*$/) { inblock = 0; if (file != "") close(file); next }
    if (file != "") print > file
    next
  }
  /^<!-- *example:/ {
    if (pending != "") fail("marker not followed by a fenced block")
    if (!match($0, /^<!-- example: [a-z0-9_]+ (source|output|console|trace|trace-head)( [^>]*)? -->[ \t]*$/)) {
      fail("malformed example marker: " $0); next
    }
    line = $0
    sub(/^<!-- example: /, "", line); sub(/ -->[ \t]*$/, "", line)
    split(line, w, " ")
    name = w[1]; kind = w[2]
    attr = line; sub(/^[^ ]+ [^ ]+ ?/, "", attr)
    key = name "." kind
    if (key in seen) fail("second " kind " block for example " name)
    seen[key] = 1
    pending = key; pendattr = attr; markline = NR
    next
  }
  /^```/ {
    info = $0; sub(/^```/, "", info); gsub(/[ \t]/, "", info)
    inblock = 1; file = ""
    if (pending != "") {
      file = out "/" pending
      printf "" > file
      print pendattr > (file ".attr"); close(file ".attr")
      pending = ""
    } else if (info != "sh") {
      fail("fenced block without an example marker (tag it sh if it only shows commands to type)")
    }
    next
  }
  {
    if (pending != "" && $0 !~ /^[ \t]*$/) { fail("marker not followed by a fenced block"); pending = "" }
  }
  END {
    if (inblock) fail("fenced block not closed")
    if (pending != "") fail("marker at the end of the file")
    exit bad
  }
' "$readme"
markup_status=$?

passed=0
failed=0
report_fail() {  # NAME MESSAGE...
  local name="$1"; shift
  echo "FAIL $name: $*"
}

# attr_value FILE KEY: the text after "KEY:" up to the next "word:" or the end.
attr_value() {
  local a
  a="$(cat "$1")"
  [[ "$a" =~ (^|[[:space:]])$2:[[:space:]]*(.*)$ ]] || return 0
  a="${BASH_REMATCH[2]}"
  a="${a%% +([a-z-]):*}"
  printf '%s' "${a%"${a##*[! ]}"}"
}

# The output file named by the last -o switch of an argument list.
output_of() {
  local a out=""
  for a in "$@"; do [[ "$a" == -o* ]] && out="${a#-o}"; done
  printf '%s' "$out"
}

# check_crlf FILE [open]: fails when a line of FILE ends with a bare LF, or
# (unless "open" is given) when its last line has no line end.
check_crlf() {
  local f="$1"
  [[ -s "$f" ]] || return 0
  if [[ "${2:-}" != open && "$(tail -c 2 "$f" | od -An -c | tr -d ' ')" != '\r\n' ]]; then
    echo "  $f: does not end with CR LF"; return 1
  fi
  local ends_open=0
  [[ "$(tail -c 1 "$f" | od -An -c | tr -d ' ')" != '\n' ]] && ends_open=1
  if ! LC_ALL=C awk -v open="$ends_open" '
      NR > 1 && prev !~ /\r$/ { bad = 1 }
      { prev = $0 }
      END { if (!open && prev !~ /\r$/) bad = 1; exit bad }' "$f"; then
    echo "  $f: a line ends with a bare LF"; return 1
  fi
  return 0
}

# as_lines FILE: adds a line end after a last line that has none.
as_lines() {
  if [[ -s "$1" && "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" != '\n' ]]; then
    printf '\n' >>"$1"
  fi
}

compare() {  # NAME WHAT EXPECTED_FILE ACTUAL_FILE
  if ! cmp -s "$3" "$4"; then
    report_fail "$1" "$2 differs from the README (--- README, +++ volpex):"
    diff -u --label README --label volpex "$3" "$4" | sed 's/^/    /'
    return 1
  fi
  return 0
}

# run_volpex DIR STDOUT_FILE ARGS...: runs volpex in DIR; sets ran_status.
run_volpex() {
  local dir="$1" outfile="$2"; shift 2
  (cd "$dir" && "$volpex" "$@" </dev/null >"$outfile" 2>"$outfile.err")
  ran_status=$?
}

names=$(ls "$work/blocks" | grep -v '\.attr$' | sed 's/\.[a-z-]*$//' | sort -u)
if [[ -z "$names" ]]; then
  echo "no examples found in $readme"
  exit 1
fi

for name in $names; do
  b="$work/blocks/$name"
  d="$work/runs/$name"
  mkdir "$d"
  ok=1
  last_args=()
  status_attr=""
  [[ -f "$b.console.attr" ]] && status_attr="$(attr_value "$b.console.attr" status)"
  [[ -z "$status_attr" && -f "$b.source.attr" ]] && status_attr="$(attr_value "$b.source.attr" status)"
  want_status="${status_attr:-0}"

  if [[ -f "$b.console" ]]; then
    # Split the console block into commands and what each prints.
    n=0
    declare -a cmds=()
    rm -f "$d".expect.*
    while IFS= read -r line || [[ -n "$line" ]]; do
      if [[ "$line" == '$ '* ]]; then
        n=$((n + 1)); cmds[n]="${line#\$ }"; : >"$d.expect.$n"
      elif (( n == 0 )); then
        report_fail "$name" "console block does not start with a \"\$ \" command line"; ok=0; break
      else
        printf '%s\n' "$line" >>"$d.expect.$n"
      fi
    done <"$b.console"
    source_written=0
    prev_status=""
    for (( i = 1; ok && i <= n; i++ )); do
      cmd="${cmds[i]}"
      next_cmd="${cmds[i+1]:-}"
      if [[ "$cmd" == 'echo $?' ]]; then
        if [[ -z "$prev_status" ]]; then report_fail "$name" "echo \$? before any volpex command"; ok=0; break; fi
        printf '%s\n' "$prev_status" >"$d.actual.$i"
        compare "$name" "the status shown after \$ echo \$?" "$d.expect.$i" "$d.actual.$i" || ok=0
        continue
      fi
      read -r -a words <<<"$cmd"
      if [[ "${words[0]:-}" != volpex ]]; then
        report_fail "$name" "unsupported console command: $cmd"; ok=0; break
      fi
      args=("${words[@]:1}")
      if (( ! source_written && ${#args[@]} > 0 )) && [[ -f "$b.source" ]]; then
        # volpex --import NUMBERED ...: the source block is the numbered program.
        if [[ "${args[0]}" == --import ]]; then cp "$b.source" "$d/${args[1]}"; else cp "$b.source" "$d/${args[0]}"; fi
        source_written=1
      fi
      run_volpex "$d" "$d.stdout.$i" "${args[@]}"
      prev_status=$ran_status
      last_args=("${args[@]}")
      if [[ -s "$d.stdout.$i.err" ]]; then
        report_fail "$name" "volpex wrote to standard error:"; sed 's/^/    /' "$d.stdout.$i.err"; ok=0
      fi
      cp "$d.stdout.$i" "$d.actual.$i"
      as_lines "$d.actual.$i"
      compare "$name" "what \$ $cmd prints" "$d.expect.$i" "$d.actual.$i" || ok=0
      if [[ "$next_cmd" != 'echo $?' && "$ran_status" != "$want_status" ]]; then
        report_fail "$name" "\$ $cmd exited with $ran_status, expected $want_status"; ok=0
      fi
    done
    unset cmds
    if (( ok && ! source_written )) && [[ -f "$b.source" ]]; then
      report_fail "$name" "no volpex command names a source for the source block"; ok=0
    fi
  elif [[ -f "$b.source" ]]; then
    read -r -a args <<<"$(attr_value "$b.source.attr" args)"
    run_args=("$name.bas" "${args[@]}")
    [[ -n "$(output_of "${args[@]}")" ]] || run_args+=("-o$name.out")
    cp "$b.source" "$d/$name.bas"
    run_volpex "$d" "$d.stdout" "${run_args[@]}"
    last_args=("${run_args[@]}")
    if [[ -s "$d.stdout.err" ]]; then
      report_fail "$name" "volpex wrote to standard error:"; sed 's/^/    /' "$d.stdout.err"; ok=0
    fi
    if [[ "$ran_status" != "$want_status" ]]; then
      report_fail "$name" "volpex ${run_args[*]} exited with $ran_status, expected $want_status"; ok=0
      sed 's/^/    /' "$d.stdout"; echo
    fi
  else
    report_fail "$name" "has neither a source nor a console block"; ok=0
  fi

  if [[ -f "$b.output" ]]; then
    out="$(output_of "${last_args[@]}")"
    if [[ -z "$out" || ! -f "$d/$out" ]]; then
      report_fail "$name" "the run wrote no output file to compare with the output block"; ok=0
    else
      check_crlf "$d/$out" || { report_fail "$name" "output file line ends"; ok=0; }
      tr -d '\r' <"$d/$out" >"$d.output.lf"
      compare "$name" "the output file $out" "$b.output" "$d.output.lf" || ok=0
    fi
  fi
  if [[ -f "$b.trace" || -f "$b.trace-head" ]]; then
    if [[ ! -f "$d/bug.bas" ]]; then
      report_fail "$name" "the run left no bug.bas"; ok=0
    else
      # The trace's own last line has no line end; trailing blanks (the
      # empty statements' lines end with two) are not compared.
      check_crlf "$d/bug.bas" open || { report_fail "$name" "bug.bas line ends"; ok=0; }
      tr -d '\r' <"$d/bug.bas" | sed 's/ *$//' >"$d.trace.lf"
      as_lines "$d.trace.lf"
      if [[ -f "$b.trace" ]]; then
        sed 's/ *$//' "$b.trace" >"$d.trace.want"
        compare "$name" "bug.bas" "$d.trace.want" "$d.trace.lf" || ok=0
      fi
      if [[ -f "$b.trace-head" ]]; then
        sed 's/ *$//' "$b.trace-head" >"$d.trace-head.want"
        head -n "$(wc -l <"$b.trace-head")" "$d.trace.lf" >"$d.trace-head.lf"
        compare "$name" "the start of bug.bas" "$d.trace-head.want" "$d.trace-head.lf" || ok=0
      fi
    fi
  fi
  if [[ -f "$b.output" || -f "$b.trace" || -f "$b.trace-head" || -f "$b.console" ]]; then :; else
    report_fail "$name" "shows nothing to compare (no output, console or trace block)"; ok=0
  fi

  if (( ok )); then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done

if (( markup_status != 0 )); then
  echo "the README's example markup has problems (see the README.md: lines above)"
  failed=$((failed + 1))
fi
echo "readme examples: $passed passed, $failed failed"
(( failed == 0 ))
