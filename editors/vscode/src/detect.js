'use strict';
// Whether a .bas file is written in volpex's dialect, told by its first lines
// (the same test as the Vim plugin's ftdetect): a directive line (a "#" in
// column one and a directive word in upper case on the line), or a label
// line (a name that begins with a letter or "_" in column one, followed by
// the line's end or a blank and no "="), whose name is no keyword of the
// CoCo's BASIC, nor a word that opens a line of another BASIC (QBasic,
// Visual Basic) in column one.

const LINES_LOOKED_AT = 50;

const DIRECTIVE = /^#.*(?:CONSTANT|LIST_ON|LIST_OFF|XREF_ON|XREF_OFF)/;
const LABEL = /^([A-Za-z_][A-Za-z0-9_~]*)(?:[ \t]*$|[ \t]+[^ \t=])/;

// The keywords of Color, Extended, Disk and Super Extended Color BASIC, as
// volpex knows them.
const KEYWORDS = new Set(`
  A ABS AND AS ASC ATN ATTR AUDIO B BACKUP BF BRK BUTTON CHR$ CIRCLE CLEAR CLOAD CLOADM CLOSE CLS CMP COLOR
  CONSTANT CONT COPY COS CSAVE CSAVEM CVN DATA DEF DEFUSR DEL DIM DIR DLOAD DOS DRAW DRIVE DSKI$ DSKINI DSKO$
  EDIT ELSE END EOF ERLIN ERNO ERR ERROR EXEC EXP FIELD FILES FIX FN FOR FREE G GET GO GOSUB GOTO HBUFF
  HCIRCLE HCLS HCOLOR HDRAW HEX$ HGET HLINE HPAINT HPOINT HPRINT HPUT HRESET HSCREEN HSET HSTAT IF INKEY$
  INPUT INSTR INT JOYSTK KILL LEFT$ LEN LET LINE LIST LLIST LOAD LOADM LOC LOCATE LOF LOG LPEEK LPOKE LSET
  MEM MERGE MID$ MKN$ MOTOR NEW NEXT NOT OFF OLD ON OPEN OR PAINT PALETTE PCLEAR PCLS PCOPY PEEK PI PLAY
  PMODE POINT POKE POS PPOINT PRESET PRINT PSET PUT R READ REM RENAME RENUM RESET RESTORE RESUME RETURN RGB
  RIGHT$ RND RSET RUN SAVE SAVEM SCREEN SET SGN SIN SKIPF SOUND SQR STEP STOP STR$ STRING$ SUB TAB TAN THEN
  TIMER TO TROFF TRON UNLOAD USING USR VAL VARPTR VERIFY WIDTH WRITE
`.split(/\s+/).filter(Boolean));

const OTHER_BASICS = new Set(`
  ATTRIBUTE BEGIN CALL CASE CLASS COMMON CONST DECLARE DO ERASE FUNCTION GLOBAL IMPORTS LOOP MODULE OPTION
  PRIVATE PUBLIC RANDOMIZE REDIM SELECT SHARED STATIC TYPE VERSION WEND WHILE
`.split(/\s+/).filter(Boolean));

function isLabelLine(line) {
  const m = LABEL.exec(line);
  if (!m) return false;
  const word = m[1].toUpperCase();
  return !KEYWORDS.has(word) && !OTHER_BASICS.has(word);
}

// lines: the file's first lines (more are passed over).
function isDialect(lines) {
  return lines.slice(0, LINES_LOOKED_AT).some(line => DIRECTIVE.test(line) || isLabelLine(line));
}

module.exports = { isDialect, KEYWORDS, LINES_LOOKED_AT };
