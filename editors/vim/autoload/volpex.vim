" The functions of the volpex plugin, loaded when first called.

" The keywords of Color, Extended, Disk and Super Extended Color BASIC, as
" volpex knows them, and words that open a line of another BASIC (QBasic,
" Visual Basic) in column one.
let s:keywords = split('A ABS AND AS ASC ATN ATTR AUDIO B BACKUP BF BRK BUTTON CHR$ CIRCLE CLEAR CLOAD CLOADM
      \ CLOSE CLS CMP COLOR CONSTANT CONT COPY COS CSAVE CSAVEM CVN DATA DEF DEFUSR DEL DIM DIR DLOAD DOS DRAW
      \ DRIVE DSKI$ DSKINI DSKO$ EDIT ELSE END EOF ERLIN ERNO ERR ERROR EXEC EXP FIELD FILES FIX FN FOR FREE G
      \ GET GO GOSUB GOTO HBUFF HCIRCLE HCLS HCOLOR HDRAW HEX$ HGET HLINE HPAINT HPOINT HPRINT HPUT HRESET HSCREEN
      \ HSET HSTAT IF INKEY$ INPUT INSTR INT JOYSTK KILL LEFT$ LEN LET LINE LIST LLIST LOAD LOADM LOC LOCATE LOF
      \ LOG LPEEK LPOKE LSET MEM MERGE MID$ MKN$ MOTOR NEW NEXT NOT OFF OLD ON OPEN OR PAINT PALETTE PCLEAR PCLS
      \ PCOPY PEEK PI PLAY PMODE POINT POKE POS PPOINT PRESET PRINT PSET PUT R READ REM RENAME RENUM RESET RESTORE
      \ RESUME RETURN RGB RIGHT$ RND RSET RUN SAVE SAVEM SCREEN SET SGN SIN SKIPF SOUND SQR STEP STOP STR$ STRING$
      \ SUB TAB TAN THEN TIMER TO TROFF TRON UNLOAD USING USR VAL VARPTR VERIFY WIDTH WRITE')
let s:directive = '^#.*\%(CONSTANT\|LIST_ON\|LIST_OFF\|XREF_ON\|XREF_OFF\)'
let s:other_basics = split('ATTRIBUTE BEGIN CALL CASE CLASS COMMON CONST DECLARE DO ERASE FUNCTION GLOBAL
      \ IMPORTS LOOP MODULE OPTION PRIVATE PUBLIC RANDOMIZE REDIM SELECT SHARED STATIC TYPE VERSION WEND WHILE')

" Whether a file's first lines show volpex's dialect (the VS Code extension
" tells .bas files the same way): a directive line (a "#" in column one and a
" directive word in upper case on the line), or a label line (a name that
" begins with a letter or "_" in column one, followed by the line's end or a
" blank and no "="), whose name is none of the words above.
function! volpex#IsDialect(lines) abort
  for line in a:lines[: 49]
    if line =~# s:directive
      return 1
    endif
    let word = toupper(matchstr(line, '^\h[[:alnum:]_~]*\ze\%([ \t]*$\|[ \t]\+[^ \t=]\)'))
    if word !=# '' && index(s:keywords, word) < 0 && index(s:other_basics, word) < 0
      return 1
    endif
  endfor
  return 0
endfunction

" Whether a *.bas file that Vim's detection gave the file type filetype is
" volpex's, by its first lines.
function! volpex#Claims(filetype, lines) abort
  if a:filetype ==# 'freebasic'
    return !empty(filter(a:lines[: 49], 'v:val =~# s:directive'))
  endif
  return (a:filetype ==# 'basic' || a:filetype ==# '') && volpex#IsDialect(a:lines)
endfunction

function! volpex#Keywords() abort
  return copy(s:keywords)
endfunction

" The output folder of the current file: g:volpex_output_folder (default
" "coco"), a full path or one relative to the file's folder.
function! volpex#OutputFolder() abort
  let folder = get(g:, 'volpex_output_folder', 'coco')
  if folder =~# '^\%(/\|\~\|\a:[\\/]\|[\\/][\\/]\)'
    return expand(folder)
  endif
  return expand('%:p:h') . '/' . folder
endfunction

" The command :make runs: volpex on the current file with -e, the output
" NAME.BAS in the output folder, and g:volpex_arguments (say '-s').
function! volpex#Makeprg() abort
  let output = volpex#OutputFolder() . '/' . toupper(expand('%:t:r')) . '.BAS'
  let command = [shellescape(get(g:, 'volpex_program', 'volpex'), 1), shellescape(expand('%:p'), 1), '-e',
        \ '-o' . shellescape(output, 1)]
  let more = get(g:, 'volpex_arguments', '')
  return join(more ==# '' ? command : command + [more])
endfunction

" Before :make, the output folder is made when it is missing.
function! volpex#BeforeMake() abort
  let folder = volpex#OutputFolder()
  if !isdirectory(folder)
    call mkdir(folder, 'p')
  endif
endfunction
