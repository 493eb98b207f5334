2 PRINT "ok"
