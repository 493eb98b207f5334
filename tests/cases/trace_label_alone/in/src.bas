 PRINT 1
label
 X=2
