" Vim syntax file
" Language: volpex's dialect of the CoCo's Color BASIC (Color, Extended,
"           Disk and Super Extended keywords)
"
" The first character of a line tells what the line is: a blank or a TAB a
" code line, a letter, digit or _ a label line (the label first, also one
" that is a keyword or a number), ' a comment, # a directive (a comment when
" it holds no directive word in upper case), anything else a comment. The
" groups are those of the VS Code extension's grammar (tests/editor/groups.txt
" pairs them).
if exists('b:current_syntax')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

syn iskeyword @,48-57,_,~,$
syn case ignore

" Keywords count in code only: they are contained in the code of a line.
syn keyword volpexControl contained FOR TO STEP NEXT IF ON RETURN END STOP SUB
syn keyword volpexControl contained GOTO GOSUB nextgroup=volpexJumpList skipwhite
syn keyword volpexControl contained GO nextgroup=volpexGoTo skipwhite
syn keyword volpexGoTo contained TO SUB nextgroup=volpexJumpList skipwhite
syn keyword volpexControl contained THEN ELSE nextgroup=volpexLineJump skipwhite
syn keyword volpexOperator contained AND OR NOT
syn keyword volpexFunction contained ABS ASC ATN BUTTON CHR$ COS CVN EOF ERLIN ERNO EXP FIX FREE HEX$ HPOINT
syn keyword volpexFunction contained INKEY$ INSTR INT JOYSTK LEFT$ LEN LOC LOF LOG LPEEK MEM MID$ MKN$ PEEK
syn keyword volpexFunction contained POINT POS PPOINT RIGHT$ RND SGN SIN SQR STR$ STRING$ TAN TIMER USR VAL
syn keyword volpexFunction contained VARPTR
syn keyword volpexStatement contained AS ATTR AUDIO BACKUP BF BRK CIRCLE CLEAR CLOAD CLOADM CLOSE CLS CMP
syn keyword volpexStatement contained COLOR CONT COPY CSAVE CSAVEM DEF DEFUSR DEL DIM DIR DLOAD DOS DRAW DRIVE
syn keyword volpexStatement contained DSKI$ DSKINI DSKO$ EDIT ERR ERROR EXEC FIELD FILES FN GET HBUFF HCIRCLE
syn keyword volpexStatement contained HCLS HCOLOR HDRAW HGET HLINE HPAINT HPRINT HPUT HRESET HSCREEN HSET HSTAT
syn keyword volpexStatement contained INPUT KILL LET LINE LIST LLIST LOAD LOADM LOCATE LPOKE LSET MERGE MOTOR
syn keyword volpexStatement contained NEW OFF OLD OPEN PAINT PALETTE PCLEAR PCLS PCOPY PI PLAY PMODE POKE
syn keyword volpexStatement contained PRESET PRINT PSET PUT READ RENAME RENUM RESET RESUME RGB RSET SAVE SAVEM
syn keyword volpexStatement contained SCREEN SET SKIPF SOUND TAB TROFF TRON UNLOAD USING VERIFY WIDTH WRITE
syn keyword volpexStatement contained RUN RESTORE nextgroup=volpexLineJump skipwhite
syn keyword volpexDirective contained CONSTANT
" A, B, G and R are keywords, and E, E1 ... numbers, to volpex: kept as written.
syn keyword volpexKept contained A B G R
syn cluster volpexKeywords contains=volpexControl,volpexOperator,volpexFunction,volpexStatement,volpexDirective,volpexKept

" Names, then what takes a name's place where it starts (the last defined
" wins at one place; a keyword wins over them all).
syn match volpexName contained /\%([[:alnum:]_~]\)\@1<![[:alnum:]_][[:alnum:]_~]*\$\=/
syn match volpexLabelRef contained /[[:alnum:]_][[:alnum:]_~]*\$\=/
syn match volpexKept contained /\<E[0-9E]*\>/
syn match volpexFunction contained /\<USR\d\>/
syn match volpexStatement contained /\<DEFUSR\d\>/
syn match volpexStatement contained /?/
" FN glued to a function's name, as DEF FNSQUARE(SIDE) writes it.
syn match volpexStatement contained /\<FN\ze[[:alpha:]_]/ nextgroup=volpexFnName
syn match volpexFnName contained /[[:alpha:]_][[:alnum:]_~]*\$\=/
syn match volpexNumber contained /\%([[:alnum:]_~$.]\)\@1<!\%(\d\+\%(\.\d*\)\=\|\.\d\+\)\%(E[-+]\=\d*\)\=[[:alnum:]_~$]\@!/
syn match volpexError contained /&/
syn match volpexOctal contained /&O\o*/
syn match volpexError contained /&O\o*[89A-F]/
syn match volpexHex contained /&H\x*/
syn match volpexOp contained /[-+*\/^<>=]/

" The targets of GOTO, GOSUB, GO TO and GO SUB (the list of ON ... GOTO
" too), and of THEN, ELSE, RUN and RESTORE where a word ends the statement.
syn match volpexJumpList contained transparent
      \ /[[:alnum:]_][[:alnum:]_~]*\$\=\%(\s*,\s*[[:alnum:]_][[:alnum:]_~]*\$\=\)*/
      \ contains=volpexLabelRef,volpexNumber,@volpexKeywords
syn match volpexLineJump contained transparent
      \ /[[:alnum:]_][[:alnum:]_~]*\$\=\ze\s*\%($\|:\|'\|\<ELSE\>\|\<REM\>\)/
      \ contains=volpexLabelRef,volpexNumber,@volpexKeywords

" Comments: REM and the apostrophe end the line.
syn match volpexComment contained /'.*/
syn match volpexRem contained /\<REM\>.*/

" A quoted string ends at its quote or at the line's end. DRAW's and PLAY's
" X NAME$; and =NAME; are marked in it; an X whose word has no $ takes no X
" up to the next blank.
syn region volpexString contained start=/"/ end=/"\|$/
      \ contains=volpexSkip,volpexSubst,volpexAsWritten,volpexEquals
syn match volpexSkip contained transparent /X[[:alpha:]_][[:alnum:]_~]*[^ "]*/ contains=volpexAsWritten,volpexEquals
syn match volpexSubst contained /X[[:alpha:]_][[:alnum:]_~]*\$;\=/
syn match volpexAsWritten contained transparent /=[[:alpha:]_][[:alnum:]_~]*\$\=/ contains=NONE
syn match volpexEquals contained /=[[:alpha:]_][[:alnum:]_~]*;/

" A DATA statement up to a : outside quotes: its items are copied as written.
syn region volpexData contained matchgroup=volpexStatement start=/\<DATA\>/ end=/:\@=\|$/
      \ contains=volpexString,volpexDataItem
syn match volpexDataItem contained /[^", \t:]\%([^",:]*[^", \t:]\)\=/

syn cluster volpexCode contains=@volpexKeywords,volpexName,volpexFunction,volpexStatement,volpexNumber,
      \volpexError,volpexOctal,volpexHex,volpexOp,volpexComment,volpexRem,volpexString,volpexData

" The lines: each kind a match of the whole line that keeps its end, so that
" nothing in it (an unclosed string, a DATA statement) runs on into the next.
syn match volpexComment /^[^ \t#'[:alnum:]_].*/
syn match volpexComment /^'.*/
syn match volpexCodeLine /^[ \t].*/ keepend contains=@volpexCode
syn match volpexLabel /^[[:alnum:]_][[:alnum:]_~]*\$\=/ nextgroup=volpexLabelLine
syn match volpexLabelLine contained /.*/ keepend contains=@volpexCode
syn match volpexComment /^#.*/ keepend contains=volpexDirectiveCase
syn match volpexDirectiveCase contained /\%([[:alnum:]_~]\)\@1<!\%(CONSTANT\|LIST_ON\|LIST_OFF\|XREF_ON\|XREF_OFF\)[[:alnum:]_~]\@!/

syn case match
syn match volpexDirective contained /^#\|CONSTANT\|LIST_OFF\|LIST_ON\|XREF_OFF\|XREF_ON/
syn match volpexDirectiveLine /^#.*\%(LIST_ON\|LIST_OFF\|XREF_ON\|XREF_OFF\).*/ keepend contains=volpexDirective
" A #CONSTANT line: the name before the = is the constant's, then its value.
syn match volpexConstantLine /^#.*CONSTANT.*/ keepend contains=volpexDirective,@volpexCode,volpexConstantName
syn match volpexConstantName contained /\%([[:alnum:]_~]\)\@1<!\h[[:alnum:]_~]*\$\=\ze\s*=/
" A line that reads exactly tron, label, debug, echo or exit: a trace of volpex.
syn match volpexTrace /^\%(tron\|label\|debug\|echo\|exit\)$/

" Every item ends with its line.
syn sync minlines=1 maxlines=1

hi def link volpexLabel Identifier
hi def link volpexLabelRef Identifier
hi def link volpexTrace Debug
hi def link volpexDirective PreProc
hi def link volpexDirectiveLine PreProc
hi def link volpexDirectiveCase Error
hi def link volpexConstantName Constant
hi def link volpexComment Comment
hi def link volpexRem Comment
hi def link volpexControl Conditional
hi def link volpexGoTo volpexControl
hi def link volpexStatement Statement
hi def link volpexOperator Operator
hi def link volpexOp Operator
hi def link volpexFunction Keyword
hi def link volpexFnName Function
hi def link volpexKept Special
hi def link volpexNumber Number
hi def link volpexHex Number
hi def link volpexOctal Number
hi def link volpexError Error
hi def link volpexString String
hi def link volpexSubst SpecialChar
hi def link volpexEquals SpecialChar
hi def link volpexDataItem String

let b:current_syntax = 'volpex'
let &cpo = s:cpo_save
unlet s:cpo_save
