#!/usr/bin/env bash
# neovim.sh VOLPEX SOURCE_DIR
#
# Neovim as a real client of volpex --lsp: a headless Neovim with the Vim
# plugin's file detection and the README's configuration of the built-in
# client opens a .vbas file, waits for the diagnostics of its mistake, then
# jumps to a label's definition, and the cursor must stand on the label.
# Skipped (status 77) without nvim (Debian's neovim).
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: neovim.sh VOLPEX SOURCE_DIR" >&2
  exit 2
fi
volpex="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
root="$(cd "$2" && pwd)"
if ! command -v nvim >/dev/null; then
  echo "skipped: nvim is missing (Debian package neovim)"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/game.vbas" <<'BAS'
' a jump and a mistake
START PRINT "HI"
 GOSUB SHOW
 GOTO START
SHOW PRINT "SHOW"
 GOTO NOWHERE
 RETURN
BAS

# The README's configuration, the command pointed at the program under test.
config="$(awk '/^local volpex_client$/ {on = 1} on {print} on && /^}\)$/ {exit}' "$root/README.md")"
if [[ -z "$config" ]]; then
  echo "FAIL: no Neovim configuration (local volpex_client ...) in the README"
  exit 1
fi
config="${config//\"volpex\", \"--lsp\"/\"$volpex\", \"--lsp\"}"

cat >"$work/init.lua" <<LUA
vim.opt.runtimepath:prepend("$root/editors/vim")
vim.cmd("filetype plugin on")
$config
LUA

cat >"$work/check.lua" <<'LUA'
local out = {}
local function say(s) table.insert(out, s) end
local function finish()
  vim.fn.writefile(out, "result.txt")
  vim.cmd("qa!")
end
say("filetype " .. vim.bo.filetype)
local got = vim.wait(20000, function() return #vim.diagnostic.get(0) > 0 end, 50)
if not got then
  say("no diagnostics")
  return finish()
end
for _, d in ipairs(vim.diagnostic.get(0)) do
  say(string.format("diagnostic %d:%d-%d %s", d.lnum + 1, d.col, d.end_col, d.message))
end
-- The cursor on SHOW after GOSUB (line 3), then go to its definition.
vim.api.nvim_win_set_cursor(0, { 3, 8 })
vim.lsp.buf.definition()
vim.wait(10000, function() return vim.api.nvim_win_get_cursor(0)[1] ~= 3 end, 50)
local cursor = vim.api.nvim_win_get_cursor(0)
say(string.format("cursor %d:%d", cursor[1], cursor[2]))
finish()
LUA

cd "$work" || exit 1
timeout 60 nvim --headless -n -u "$work/init.lua" -c "luafile $work/check.lua" game.vbas >"$work/nvim.log" 2>&1
status=$?
expected="filetype volpex
diagnostic 6:6-13 Jump target is not a label - NOWHERE
cursor 5:0"
if [[ ! -f result.txt ]]; then
  echo "FAIL: Neovim wrote no result (status $status)"
  sed 's/^/    /' "$work/nvim.log"
  exit 1
fi
if [[ "$(cat result.txt)" != "$expected" ]]; then
  echo "FAIL: Neovim's session"
  echo "  got:"; sed 's/^/    /' result.txt
  echo "  expected:"; sed 's/^/    /' <<<"$expected"
  exit 1
fi
echo "neovim: diagnostics and go to definition as expected"
