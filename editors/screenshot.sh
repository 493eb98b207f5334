#!/usr/bin/env bash
# screenshot.sh OUTPUT.png
#
# The picture of README.md's section "In the editor": a program in the
# dialect, highlighted by the Vim plugin of editors/vim (installed as a
# package in a headless Vim), turned into HTML by Vim's :TOhtml and shot by a
# headless Chromium (Debian packages vim-nox and chromium). Run by hand when
# the highlighting changes.
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: screenshot.sh OUTPUT.png" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
output="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
chromium="$(command -v chromium || command -v chromium-browser || true)"
[[ -n $chromium ]] || { echo "screenshot.sh: chromium is missing (Debian package chromium)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/pack/volpex/start"
ln -s "$here/vim" "$work/pack/volpex/start/volpex"
printf 'set nocompatible\nset packpath=%s\nfiletype plugin on\nsyntax on\n' "$work" >"$work/vimrc"
cat >"$work/starlight.vbas" <<'BAS'
' STARLIGHT: a house under the stars, and a tune
#CONSTANT STARS = 40
#CONSTANT SQUARE$ = "U10R10D10L10"
#CONSTANT SCREEN_RAM = &H400

START PMODE 3,1: PCLS: SCREEN 1,0
 HOUSE$ = "U30E20F20D30L40": SIZE = 4
 DRAW "BM100,150;XHOUSE$;BM120,150;XSQUARE$;"
 FOR STAR = 1 TO STARS
   PSET (RND(256) - 1, RND(96) - 1, 4)
 NEXT STAR
 GOSUB PLAY_TUNE
 ON RND(2) GOSUB GROW, SHRINK
 IF INKEY$ = "" THEN START ELSE END
GROW DRAW "S=SIZE;XSQUARE$;": RETURN
SHRINK POKE SCREEN_RAM, &HAF: RETURN ' a block in the corner
PLAY_TUNE READ NOTES$: PLAY NOTES$
 RETURN
 DATA T6;O3;L8;C;E;G, Don't stop: REM the tune's notes
BAS
cat >"$work/html.vim" <<'VIM'
set termguicolors background=dark
colorscheme desert
edit starlight.vbas
let g:html_number_lines = 0
let g:html_no_progress = 1
let g:html_font = ['DejaVu Sans Mono', 'monospace']
TOhtml
write! starlight.html
qall!
VIM
(cd "$work" && HOME="$work" vim -u vimrc -i NONE -N -es -S html.vim </dev/null >/dev/null 2>&1) || true
[[ -s $work/starlight.html ]] || { echo "screenshot.sh: vim wrote no HTML" >&2; exit 1; }
# Room round the text, and a larger font.
sed -i 's|</style>|body { margin: 12px; font-size: 15px; } pre { margin: 0; line-height: 1.3; }\n</style>|' "$work/starlight.html"
lines=$(grep -c '' "$work/starlight.vbas")
sandbox=()
[[ $(id -u) -ne 0 ]] || sandbox=(--no-sandbox)
"$chromium" --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --hide-scrollbars "${sandbox[@]}" --user-data-dir="$work/profile" \
  --window-size=660,$((lines * 20 + 24)) --screenshot="$output" "file://$work/starlight.html" >/dev/null 2>&1
[[ -s $output ]] || { echo "screenshot.sh: chromium made no picture" >&2; exit 1; }
echo "screenshot.sh: $output"
