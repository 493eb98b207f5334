' CoCo-style crunched code, and names that only look like it
 FOR I=1TO10
 NEXT I
 GOTO100
 IF X=1 THEN100
 FOR J = 1 TO10
 GOSUB GOSUB10
 GOTO5
 A1 = TOTAL + TOP + FORTUNE + X1TO + B2C3
 PRINT "XGOTO1$;"
 DATA 2ND, 3RD
 PRINT 1E5, &H1F
