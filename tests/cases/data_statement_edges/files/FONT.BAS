3 PMODE 4,1: PCLS: SCREEN 1,1
4 DATA BR4,ND4R3D2, U4R3 : READ AA$: DRAW "S4;" + AA$
5 DATA  "A:B",  Two  Blanks ,then:PRINT AA$;4
6 DATA goto 4, rem, let, Constant, 4, &O9, &Z, FN, 2ND, X$
7 AB,AC
8 DATA: IF AA$ = "" THEN GOTO 4
9 PRINT "DATA";: AD = 2
