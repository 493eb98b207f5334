
****** 2  PRINT "BOM"
****** 3 DONE END
****** 4 