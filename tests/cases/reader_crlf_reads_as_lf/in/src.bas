' crlf file
TOP PRINT 1

 GOTO TOP
 PRINT 2
 END
