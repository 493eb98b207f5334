#!/usr/bin/env bash
# disk_images.sh VOLPEX SOURCE_DIR
#
# volpex -dIMAGE against MAME's imgtool, the independent reader and writer
# of RS-DOS disk images, and the tests' own reader of tokenized programs
# (tests/basic/coco_basic.py):
#   - a new image is byte for byte what `imgtool create` and `imgtool put`
#     of the program's file make; `imgtool dir` lists a tokenized BASIC file
#     (type 0, binary) of the program's size and 3 more; the file `imgtool
#     get` gives passes the tests' reader (the $FF and the length, the links
#     from $2601, the numbers, the ends of the lines and of the program, the
#     tokens) and lists as the output; imgtool's own listing of it
#     (--filter=cocobas), a second opinion, reads as the output too (but for
#     the colon it shows before ' and ELSE);
#   - with -a the image holds the ASCII program as imgtool's put of the
#     output with CR line ends makes it, listed as an ASCII BASIC file;
#   - on an image imgtool made with other files, each of them reads back
#     byte-identical, the program's entry is what imgtool's put of the same
#     file makes, and a second run replaces it without losing space;
#   - a link to an image is followed, and stays a link;
#   - a full disk, a run with errors, a fatal stop and "exit" leave the
#     image byte-identical, each with its line and status;
#   - every start-up refusal leaves every file byte-identical and makes none;
#   - the README's commands for it run as they stand.
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: disk_images.sh VOLPEX SOURCE_DIR" >&2
  exit 2
fi
volpex="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
root="$(cd "$2" && pwd)"
# VOLPEX_EMULATOR (wine): the program is another system's, run by it.
emulator=${VOLPEX_EMULATOR:-}
command -v imgtool >/dev/null || { echo "imgtool not found (apt-get install mame-tools)"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

it() { imgtool "$@" > /dev/null 2>&1; }
# imgtool's put as the README shows it: the ascii filter makes CR line ends.
put() { imgtool put coco_jvc_rsdos "$1" "$2" "$3" --filter=ascii --ftype=basic --ascii=ascii > /dev/null 2>&1; }
# imgtool's put of a tokenized program's file as it stands.
put_tokenized() { imgtool put coco_jvc_rsdos "$1" "$2" "$3" --ftype=basic --ascii=binary > /dev/null 2>&1; }
# The tests' own reader: a file in the disk form against the ASCII output.
tokenized_faults() { python3 "$root/tests/basic/coco_basic.py" disk "$1" "$2"; }
# imgtool's listing of a tokenized program as the output reads: its lines as
# LOAD enters them, a ? as PRINT, and the colon that imgtool shows before '
# and ELSE (and the one stored there) left out on both sides.
imgtool_lists_as() { # IMAGE NAME OUTPUT
  rm -f listed.txt
  imgtool get coco_jvc_rsdos "$1" "$2" listed.txt --filter=cocobas > /dev/null 2>&1 || return 1
  python3 - "$3" listed.txt "$root/tests/basic" <<'PY'
import re, sys
sys.path.insert(0, sys.argv[3])
import coco_basic
want = coco_basic.as_loaded(open(sys.argv[1], "rb").read().decode("latin-1"))
got = open(sys.argv[2], "rb").read().decode("latin-1").replace("\r\n", "\n").replace("\r", "\n")
drop = lambda t: re.sub(r":+(?=ELSE|')", "", t)
sys.exit(0 if coco_basic.lists_as(drop(want), drop(got)) else 1)
PY
}
# The directory line of a file in `imgtool dir`: name, size, type, A/B.
dir_line() { imgtool dir coco_jvc_rsdos "$1" 2>/dev/null | awk -v f="$2" '$1 == f { print $1, $2, $3, $4 }'; }
free_bytes() { imgtool dir coco_jvc_rsdos "$1" 2>/dev/null | sed -n 's/.* \([0-9]*\) bytes free.*/\1/p'; }
snapshot() { find . -type f -print0 | sort -z | xargs -0 sha256sum; find . | sort; }
cr_of() { tr -d '\n' < "$1"; } # the output's CR LF as CR

vx() { ${emulator:+"$emulator"} "$volpex" "$@"; }

# No source shares its name with an output but for case: on Windows that is one file.
cp "$root/examples/demo.bas" demo_src.bas
cp "$root/examples/menu_game.bas" menu_src.bas

# --- a new image ---------------------------------------------------------------
vx demo_src.bas -oDEMO.BAS -dnew.dsk > run.txt
status=$?
rm -f got.bas
it get coco_jvc_rsdos new.dsk DEMO.BAS got.bas
it create coco_jvc_rsdos ref.dsk
put_tokenized ref.dsk got.bas DEMO.BAS
size=$(wc -c < got.bas)
if [[ $status -ne 0 ]]; then fail "new image: status $status: $(cat run.txt)"
elif ! cmp -s new.dsk ref.dsk; then fail "new image: not the bytes of imgtool create and put of its file"
elif [[ $(dir_line new.dsk DEMO.BAS) != "DEMO.BAS $size 0 B" ]]; then
  fail "new image: imgtool dir shows '$(dir_line new.dsk DEMO.BAS)'"
elif ! faults=$(tokenized_faults got.bas DEMO.BAS); then fail "new image: the tokenized program: $faults"
elif [[ $(tail -n 1 run.txt) != "DEMO.BAS put on new.dsk - $((size - 3)) bytes, 1 granules, 67 free" ]]; then
  fail "new image: said '$(tail -n 1 run.txt)'"
elif ! imgtool_lists_as new.dsk DEMO.BAS DEMO.BAS; then fail "new image: imgtool lists the program otherwise"
else ok "new image: a tokenized program of $((size - 3)) bytes"; fi

# --- -a: the ASCII form ---------------------------------------------------------
vx demo_src.bas -oDEMO.BAS -dnew_a.dsk -a > run.txt
status=$?
it create coco_jvc_rsdos ref_a.dsk
put ref_a.dsk DEMO.BAS DEMO.BAS
rm -f got.bas
it get coco_jvc_rsdos new_a.dsk DEMO.BAS got.bas
if [[ $status -ne 0 ]]; then fail "-a: status $status: $(cat run.txt)"
elif ! cmp -s new_a.dsk ref_a.dsk; then fail "-a: not the bytes of imgtool create and put of the output"
elif [[ $(dir_line new_a.dsk DEMO.BAS) != "DEMO.BAS $(cr_of DEMO.BAS | wc -c) 0 A" ]]; then
  fail "-a: imgtool dir shows '$(dir_line new_a.dsk DEMO.BAS)'"
elif ! cmp -s got.bas <(cr_of DEMO.BAS); then fail "-a: imgtool get differs from the output"
elif [[ $(tail -n 1 run.txt) != "DEMO.BAS put on new_a.dsk - $((size - 3)) bytes, 1 granules, 67 free" ]]; then
  fail "-a: said '$(tail -n 1 run.txt)', not the program's size in the CoCo's memory"
else ok "-a: the ASCII program"; fi

# --- a program of every kind of line ----------------------------------------------
# Keywords of all four BASICs, ' and ELSE with and without a colon before them,
# ?, DATA, strings and comments with keywords in them, names glued to keywords.
cat > kinds_src.bas <<'SRC'
 CLS: PRINT "FOR TO GOTO": ' A COMMENT WITH GOTO
 IF A = 1 THEN PRINT "ONE" ELSE PRINT "OTHER": REM AND IF
 IF A = 2 THEN B = 1: ELSE B = 2
 DATA FOR, "A:B", 3, PRINT: ? "DONE"
 LINE (0,0)-(10,10),PSET: DRAW "BM10,10R5": PLAY "CDE"
 DIR: DRIVE 0: OPEN "I", #1, "X.DAT": CLOSE #1
 WIDTH 40: HSCREEN 2: LOCATE 1, 1: ATTR 1, 0
 X = INSTR(1, "ABC", "B") + ASC("A") + LEN(STRING$(3, 65))
 ON ERR GOTO 10: PALETTE 0, 0
 END
SRC
vx kinds_src.bas -oKINDS.BAS -dkinds.dsk > run.txt
status=$?
rm -f got.bas
it get coco_jvc_rsdos kinds.dsk KINDS.BAS got.bas
if [[ $status -ne 0 ]]; then fail "every kind of line: status $status: $(cat run.txt)"
elif ! faults=$(tokenized_faults got.bas KINDS.BAS); then fail "every kind of line: $faults"
elif ! imgtool_lists_as kinds.dsk KINDS.BAS KINDS.BAS; then fail "every kind of line: imgtool lists it otherwise"
else ok "every kind of line, read by the tests' reader and by imgtool"; fi

# --- an image with other files -------------------------------------------------
head -c 5000 /dev/urandom | base64 > big.txt
printf 'A TEXT\r' > note.txt
head -c 9000 /dev/urandom > tool.bin
it create coco_jvc_rsdos disk.dsk
it put coco_jvc_rsdos disk.dsk big.txt BIG.TXT --ftype=data
it put coco_jvc_rsdos disk.dsk note.txt NOTE.TXT --ftype=data --ascii=ascii
it put coco_jvc_rsdos disk.dsk note.txt GONE.DAT
it del coco_jvc_rsdos disk.dsk GONE.DAT    # a deleted entry before the free ones
it put coco_jvc_rsdos disk.dsk tool.bin TOOL.BIN --ftype=binary # granules after it
free_before=$(free_bytes disk.dsk)
cp disk.dsk before_first.dsk
check_others() { # IMAGE WHAT
  local f
  for f in BIG.TXT NOTE.TXT TOOL.BIN; do
    rm -f back
    it get coco_jvc_rsdos "$1" "$f" back
    case $f in BIG.TXT) want=big.txt ;; NOTE.TXT) want=note.txt ;; TOOL.BIN) want=tool.bin ;; esac
    cmp -s back "$want" || fail "$2: $f does not read back byte-identical"
  done
}
vx demo_src.bas -oguess.bas -ddisk.dsk > run.txt
status=$?
cp disk.dsk after_first.dsk
check_others disk.dsk "other files"
rm -f mine theirs
it get coco_jvc_rsdos disk.dsk GUESS.BAS mine
if [[ $status -ne 0 ]]; then fail "other files: status $status: $(cat run.txt)"
elif ! faults=$(tokenized_faults mine guess.bas); then fail "other files: GUESS.BAS: $faults"
else
  cp before_first.dsk imgtool.dsk
  put_tokenized imgtool.dsk mine GUESS.BAS
  it get coco_jvc_rsdos imgtool.dsk GUESS.BAS theirs
  if ! cmp -s mine theirs || [[ $(dir_line disk.dsk GUESS.BAS) != "$(dir_line imgtool.dsk GUESS.BAS)" ]]; then
    fail "other files: GUESS.BAS differs from imgtool's put of its file"
  else ok "other files"; fi
fi
# The second run: a larger program in its place, and the space of the first freed.
vx menu_src.bas -oguess.bas -ddisk.dsk > run.txt
status=$?
check_others disk.dsk "second run"
rm -f mine
it get coco_jvc_rsdos disk.dsk GUESS.BAS mine
granules=$(( ( $(wc -c < mine) + 2303 ) / 2304 ))
if [[ $status -ne 0 ]]; then fail "second run: status $status: $(cat run.txt)"
elif ! faults=$(tokenized_faults mine guess.bas); then fail "second run: GUESS.BAS is not the new program: $faults"
elif [[ $(imgtool dir coco_jvc_rsdos disk.dsk | grep -c GUESS.BAS) -ne 1 ]]; then fail "second run: two GUESS.BAS"
elif [[ $(free_bytes disk.dsk) -ne $(( free_before - granules * 2304 )) ]]; then
  fail "second run: $(free_bytes disk.dsk) bytes free, not $(( free_before - granules * 2304 ))"
else ok "second run replaces the program"; fi

# --- the name after the comma ------------------------------------------------------
# -dIMAGE,NAME: the program goes on as NAME whatever the output is called (a
# name too long for the disk, here), and the image is the path before it.
vx demo_src.bas -oguessing_game.bas -dnamed.dsk,guess.bas > run.txt
status=$?
rm -f got.bas
it get coco_jvc_rsdos named.dsk GUESS.BAS got.bas
if [[ $status -ne 0 ]]; then fail "name after the comma: status $status: $(cat run.txt)"
elif [[ $(dir_line named.dsk GUESS.BAS) != GUESS.BAS*" 0 B" ]]; then fail "name after the comma: imgtool dir shows '$(imgtool dir coco_jvc_rsdos named.dsk)'"
elif ! faults=$(tokenized_faults got.bas guessing_game.bas); then fail "name after the comma: $faults"
else ok "the name after the comma"; fi

# --- a link to an image ----------------------------------------------------------
# (Wine shows a Unix link as the file it points to, so there the link is not tried.)
mkdir -p store
if [[ -z $emulator ]]; then
it create coco_jvc_rsdos store/real.dsk
ln -s store/real.dsk link.dsk
vx demo_src.bas -oDEMO.BAS -dlink.dsk > run.txt
if [[ ! -L link.dsk ]]; then fail "link: the link was replaced"
elif [[ $(dir_line store/real.dsk DEMO.BAS) != DEMO.BAS* ]]; then fail "link: the image it points to lacks DEMO.BAS"
else ok "link to an image"; fi
else
  echo "skip link to an image: Wine cannot show a Unix link"
fi

# --- Windows paths -------------------------------------------------------------
# On Windows "\" separates a path's components: the disk name comes from the
# last one.
if [[ -n $emulator ]]; then
  mkdir -p sub
  vx demo_src.bas '-osub\game.bas' '-dsub\games.dsk' > run.txt
  if [[ $(dir_line sub/games.dsk GAME.BAS) == GAME.BAS* ]] && [[ -f sub/game.bas ]]; then ok "backslash paths"
  else fail "backslash paths: $(cat run.txt)"; fi
fi

# --- images left unchanged after the run -------------------------------------
after_run() { # WHAT STATUS LINE SOURCE_TEXT [IMAGE]
  local what=$1 want_status=$2 line=$3 image=${5:-disk.dsk}
  printf '%s' "$4" > run_src.bas
  cp "$image" before.dsk
  vx run_src.bas -oRUN.BAS "-d$image" > run.txt
  local status=$?
  if [[ $status -ne $want_status ]]; then fail "$what: status $status, not $want_status"
  elif ! cmp -s "$image" before.dsk; then fail "$what: the image changed"
  elif [[ $(tail -n 1 run.txt) != "$line" ]]; then fail "$what: last line '$(tail -n 1 run.txt)'"
  else ok "$what"; fi
}
after_run "errors" 1 "volpex: disk.dsk left unchanged: the translation has errors" $'TOP PRINT 1\nTOP PRINT 2\n'
# A string that the end of its line closes is valid on the CoCo: a warning, and the program goes on the disk.
printf ' DRAW"C2BM255,110L255BD30\n' > open_src.bas
vx open_src.bas -oOPEN.BAS -ddisk.dsk > run.txt
status=$?
if [[ $status -ne 0 ]]; then fail "open string: status $status"
elif [[ $(dir_line disk.dsk OPEN.BAS) != OPEN.BAS*" 0 B" ]]; then
  fail "open string: imgtool dir shows '$(dir_line disk.dsk OPEN.BAS)'"
else
  rm -f got.bas
  it get coco_jvc_rsdos disk.dsk OPEN.BAS got.bas
  if ! faults=$(tokenized_faults got.bas OPEN.BAS); then fail "open string: $faults"; else ok "open string"; fi
fi
after_run "fatal stop" 1 "volpex: disk.dsk left unchanged: the run was cut short" \
  "$(for i in $(seq 917); do echo " V$i = 1"; done)"
after_run "exit" 0 "volpex: disk.dsk left unchanged: the run was cut short" $' PRINT 1\nexit\n PRINT 2\n'
it create coco_jvc_rsdos full.dsk
head -c $(( 68 * 2304 )) /dev/zero > filler
it put coco_jvc_rsdos full.dsk filler FILLER.DAT
after_run "full disk" 2 "volpex: disk image full.dsk has no room for RUN.BAS: it needs 1 granules, 0 are free" \
  $' PRINT 1\n' full.dsk

# --- killed runs ------------------------------------------------------------------
# Killed at any write, at the sync, or at any link or rename, a run leaves the
# old image or the whole new one; only a kill right before the last rename may
# leave the new image behind under a name of its own.
if [[ -n $emulator ]]; then
  echo "skip killed runs: strace does not follow the emulator's processes the same way"
elif command -v strace > /dev/null; then
  mkdir killed && cd killed || exit 1
  printf ' PRINT "KILLED"\n' > k_src.bas
  cp ../disk.dsk old.dsk
  cp old.dsk k.dsk && vx k_src.bas -oK.BAS -dk.dsk > /dev/null && cp k.dsk new.dsk
  bad=0 olds=0 news=0
  faults=$(for n in $(seq 1 12); do echo "write $n"; done; echo "fsync 1";
           for n in 1 2 3 4; do echo "linkat,renameat,renameat2 $n"; done)
  while read -r calls n; do
    rm -f k.dsk K.BAS .k.dsk.volpex-* .K.BAS.volpex-*
    cp old.dsk k.dsk
    (strace -f -qq -o /dev/null -e "inject=$calls:signal=KILL:when=$n" "$volpex" k_src.bas -oK.BAS -dk.dsk; :) \
      > /dev/null 2>&1
    if cmp -s k.dsk old.dsk; then olds=$((olds + 1)); elif cmp -s k.dsk new.dsk; then news=$((news + 1)); fi
    if ! cmp -s k.dsk old.dsk && ! cmp -s k.dsk new.dsk; then
      fail "killed at $calls #$n: the image is neither the old one nor the whole new one"; bad=1
    fi
    for left in .k.dsk.volpex-*; do
      [[ -e $left ]] || continue
      if [[ $calls == write || $calls == fsync ]] || ! cmp -s "$left" new.dsk; then
        fail "killed at $calls #$n: left $left"; bad=1
      fi
    done
  done <<< "$faults"
  # Some kills come before the image is in place, some after.
  [[ $olds -gt 0 && $news -gt 0 ]] || { fail "killed runs: $olds left the old image, $news the new one"; bad=1; }
  [[ $bad -eq 0 ]] && ok "killed runs ($olds old, $news new)"
  cd .. || exit 1
else
  echo "skip killed runs: strace not found"
fi

# --- refusals at start -----------------------------------------------------------
# In a folder of their own, so that what volpex prints is kept outside it.
mkdir refusals && cp disk.dsk refusals/ && cd refusals || exit 1
refused() { # WHAT LINE ARGS...
  local what=$1 line=$2
  shift 2
  snapshot > ../snap
  vx "$@" > ../run.txt
  local status=$?
  if [[ $status -ne 2 ]]; then fail "$what: status $status: $(cat ../run.txt)"
  elif [[ $(cat ../run.txt) != "$line" ]]; then fail "$what: printed '$(cat ../run.txt)'"
  elif ! diff -q ../snap <(snapshot) > /dev/null; then fail "$what: a file changed or was made"
  else ok "refused: $what"; fi
}
printf ' PRINT 1\n' > src.bas
head -c 1000 /dev/zero > short.dsk
: > empty.dsk
cp disk.dsk linked.dsk && ln linked.dsk second.dsk
cp disk.dsk readonly.dsk && chmod 444 readonly.dsk
# A loop in BIG.TXT's granules: its first granule points to itself.
cp disk.dsk damaged.dsk
first=$(od -An -tu1 -j $(( (17 * 18 + 2) * 256 + 13 )) -N1 damaged.dsk | tr -d ' ')
printf "\\$(printf '%03o' "$first")" | dd of=damaged.dsk bs=1 seek=$(( (17 * 18 + 1) * 256 + first )) conv=notrunc 2>/dev/null
refused "empty path" "volpex: the disk image path after -d is empty" src.bas -oOUT.BAS -d
refused "short image" \
  "volpex: disk image short.dsk is not a 35-track RS-DOS disk image of 161280 bytes: it has 1000 bytes" \
  src.bas -oOUT.BAS -dshort.dsk
refused "empty image" \
  "volpex: disk image empty.dsk is not a 35-track RS-DOS disk image of 161280 bytes: it has 0 bytes" \
  src.bas -oOUT.BAS -dempty.dsk
refused "damaged image" "volpex: disk image damaged.dsk is damaged: the granules of BIG.TXT run in a loop at granule $first" \
  src.bas -oOUT.BAS -ddamaged.dsk
refused "image is the source" "volpex: disk image src.bas is the source file src.bas" src.bas -oOUT.BAS -dsrc.bas
cp disk.dsk OLD.BAS
refused "image is the output" "volpex: disk image OLD.BAS is the output file OLD.BAS" src.bas -oOLD.BAS -dOLD.BAS
refused "new image is the new output" "volpex: disk image ./NEW.BAS is the output file NEW.BAS" \
  src.bas -oNEW.BAS -d./NEW.BAS
refused "new image is bug.bas" "volpex: disk image bug.bas is the trace file bug.bas" src.bas -oOUT.BAS -dbug.bas
refused "hard links" \
  "volpex: cannot use disk image linked.dsk: it has more than one hard link, and the others would keep the old disk" \
  src.bas -oOUT.BAS -dlinked.dsk
refused "read-only" "volpex: cannot use disk image readonly.dsk: it is read-only" src.bas -oOUT.BAS -dreadonly.dsk
refused "folder missing" "volpex: cannot use disk image nowhere/new.dsk: No such file or directory" \
  src.bas -oOUT.BAS -dnowhere/new.dsk
refused "name too long" \
  "volpex: output name guessing1.bas does not fit an RS-DOS disk: 1-8 characters, a dot and 1-3 more, of A-Z 0-9 _ - ! # % & ( ) @" \
  src.bas -oguessing1.bas -ddisk.dsk
refused "name after the comma too long" \
  "volpex: name GUESSING1.BAS after the comma does not fit an RS-DOS disk: 1-8 characters, a dot and 1-3 more, of A-Z 0-9 _ - ! # % & ( ) @" \
  src.bas -oGUESS.BAS -ddisk.dsk,GUESSING1.BAS
refused "path empty before the comma" "volpex: the disk image path after -d is empty" src.bas -oOUT.BAS -d,GUESS.BAS
refused "name with a blank" \
  "volpex: output name my game.bas does not fit an RS-DOS disk: 1-8 characters, a dot and 1-3 more, of A-Z 0-9 _ - ! # % & ( ) @" \
  src.bas "-omy game.bas" -ddisk.dsk

cd .. || exit 1

# --- the README's commands ------------------------------------------------------
# Each sh block of "Onto a CoCo" runs in a folder of its own, with
# src/guess.bas there and volpex on the PATH; each must leave GUESS.BAS on
# GAMES.DSK.
mkdir bin
if [[ -n $emulator ]]; then
  printf '#!/bin/sh\nexec %q %q "$@"\n' "$emulator" "$volpex" > bin/volpex && chmod +x bin/volpex
else
  ln -s "$volpex" bin/volpex
fi
awk '/^## Onto a CoCo/ { on = 1; next } /^## / { on = 0 }
     on && /^```sh/ { n++; inblock = 1; next } inblock && /^```/ { inblock = 0; next }
     inblock { sub(/ +#.*/, ""); print > ("block" n ".sh") }' "$root/README.md"
blocks=0
for block in block*.sh; do
  [[ -f $block ]] || break
  blocks=$((blocks + 1))
  mkdir -p "run_$block/src" && cp demo_src.bas "run_$block/src/guess.bas"
  if ! (cd "run_$block" && PATH="$work/bin:$PATH" bash -e "../$block" > out.txt 2>&1); then
    fail "README block $blocks: $(tr '\n' ' ' < "$block"): $(cat "run_$block/out.txt")"
    continue
  fi
  rm -f back
  it get coco_jvc_rsdos "run_$block/GAMES.DSK" GUESS.BAS back
  vx demo_src.bas -oexpected.bas > /dev/null
  if [[ ! -f back ]]; then fail "README block $blocks: no GUESS.BAS"
  elif cmp -s back <(cr_of expected.bas) || tokenized_faults back expected.bas > /dev/null; then ok "README block $blocks"
  else fail "README block $blocks: GUESS.BAS is not the program: $(tokenized_faults back expected.bas)"; fi
done
[[ $blocks -ge 2 ]] || fail "README: $blocks sh blocks in Onto a CoCo, not 2"

if [[ $failures -gt 0 ]]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all disk image checks passed"
