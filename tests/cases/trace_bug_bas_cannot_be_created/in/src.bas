 PRINT 1
tron
 PRINT 2
label
 PRINT 3
