2 AA = 1: AB$ = "A"
3 PRINT "XAC$;"
4 AC$ = "B": PRINT 10
5 PRINT AD
7 PRINT AD
9 PRINT 10
13 PRINT Pending; Pending; Pending
14 PRINT AE, AA, AB$
