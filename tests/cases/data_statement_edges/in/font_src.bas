' FONT: a DRAW font and a loader in DATA statements, with code after the colon
#CONSTANT SCALE = 4
 PMODE 4,1: PCLS: SCREEN 1,1
START DATA BR4,ND4R3D2, U4R3 : READ LETTER$: DRAW "S4;" + LETTER$
 DATA  "A:B",  Two  Blanks ,then:PRINT LETTER$;SCALE
 data goto Start, rem, let, Constant, SCALE, &O9, &Z, FN, 2ND, X$
 DATAC6,1F
 DATA: IF LETTER$ = "" THEN GOTO START
 PRINT "DATA";: DATA1 = 2
