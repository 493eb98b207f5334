tron
 PRINT "ÏA":X=1
