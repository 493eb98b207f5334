 PRINT 1
exit