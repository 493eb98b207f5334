3 PRINT "ok"
