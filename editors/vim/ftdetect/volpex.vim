" volpex's dialect of the CoCo's Color BASIC: *.vbas files, and the *.bas
" files whose first lines show the dialect (see volpex#IsDialect), which
" Vim's own detection takes for plain BASIC, or for FreeBASIC where a
" directive line such as #CONSTANT shows it.
autocmd BufNewFile,BufRead *.vbas setfiletype volpex
autocmd BufRead *.bas if volpex#Claims(&filetype, getline(1, 50)) | set filetype=volpex | endif
