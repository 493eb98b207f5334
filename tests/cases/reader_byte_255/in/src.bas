 PRINT 1
ÿ comment
 PRINT 2ÿ:PRINT 3
 PRINT "ÿ"
 END
