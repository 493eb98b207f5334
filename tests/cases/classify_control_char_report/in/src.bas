' control characters
 PRINT 1 2
' a  in a comment is never read
LBLé PRINT 2
 PRINT 1234éX
LBL2 PRINT é
 PRINT ÿ
é PRINT 3
#LIST_OFF  never read
#CONSTANT C = 1
 PRINT C
