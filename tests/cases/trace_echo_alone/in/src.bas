 PRINT 1
echo

' note
 PRINT 2
