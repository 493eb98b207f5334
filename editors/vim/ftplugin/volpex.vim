" Vim filetype plugin file
" Language: volpex's dialect of the CoCo's Color BASIC
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

let s:cpo_save = &cpo
set cpo&vim

" An apostrophe in column one makes a comment line; a name is letters,
" digits, _ and ~, with a $ at the end of a string's.
setlocal commentstring='\ %s
setlocal comments=:'
setlocal iskeyword=@,48-57,_,~,$
setlocal formatoptions-=t

" :make translates the file with -e into the quickfix list (compiler/volpex.vim).
compiler volpex
augroup volpex_ftplugin
  autocmd! * <buffer>
  autocmd BufFilePost <buffer> compiler volpex
  autocmd QuickFixCmdPre <buffer> if expand('<amatch>') =~# '^l\=make$' | call volpex#BeforeMake() | endif
augroup END

let b:undo_ftplugin = 'setlocal commentstring< comments< iskeyword< formatoptions< makeprg< errorformat<'
      \ . ' | unlet! b:current_compiler | execute "autocmd! volpex_ftplugin * <buffer>"'

let &cpo = s:cpo_save
unlet s:cpo_save
