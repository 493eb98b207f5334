echo
 PRINT "BOM"
DONE END
