1
2
3 
4 AA
5
6 TRON
7 PRINT 7
