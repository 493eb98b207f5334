' A short game, put on the disk and the tape tokenized
START CLS
 INPUT "YOUR NAME"; NAME$
 IF NAME$ = "" THEN START ELSE PRINT "HELLO, "; NAME$: ' A GREETING
 END
