' AREA: squares, cubes and doubles by DEF FN, written as listings of the day write them
 DEF FNSQUARE(SIDE) = SIDE * SIDE
 DEF FNA(X) = X * X * X
 def fndouble(value) = value * 2
 FOR SIDE = 1 TO 3
 PRINT SIDE; FNSQUARE(SIDE); FNA(SIDE); FNDOUBLE(SIDE)
 NEXT SIDE
 PRINT FNSQUARE(FNDOUBLE(4)) + FNSQUARE(2)
 END
