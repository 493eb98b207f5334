2 PRINT 1
4 PRINT 2
8 PRINT 3
12 PRINT 3; Pending; 5; Pending; AA
