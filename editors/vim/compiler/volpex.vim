" Vim compiler file
" Compiler: volpex, the preprocessor of the CoCo's Color BASIC, with -e
if exists('current_compiler')
  finish
endif
let current_compiler = 'volpex'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

execute 'CompilerSet makeprg=' . escape(volpex#Makeprg(), ' \|"')
" The messages of -e: FILE:LINE: error: TEXT, FILE:LINE: warning: TEXT and
" FILE:LINE:COL: note: TEXT (a control character); every other line is none.
CompilerSet errorformat=%f:%l:%c:\ %tote:\ %m,%f:%l:\ %tote:\ %m,%f:%l:\ %trror:\ %m,%f:%l:\ %tarning:\ %m,%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
