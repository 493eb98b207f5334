
****** 10  PRINT "DONE"
****** 11  END
****** 12 