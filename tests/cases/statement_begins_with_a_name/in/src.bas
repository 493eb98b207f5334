' Statements that begin with a name must assign to it; ? in column one is a comment
#CONSTANT SCORE = 5
 SCORE = SCORE + 1: LET SCORE = 2
START PRNT "HELLO"
START2
 RETRUN
 INPTU "NAME"; N$
 FOR I = 1 TO 2: NEXTI
 DIM BOARD(8, 8): BOARD(1, ASC("(")) = 3: NAME$ = "X": IF I THEN PRNT 2 ELSE GOODBYE
 IF I THEN X = 1 ELSE Y = 2
 IF I THEN SCORE
 IF I THEN SCORE = 1
 X
 CLS
?"SCORE";S
 PRINT "END": GOTO START2
