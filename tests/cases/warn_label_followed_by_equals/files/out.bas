1 = 1 + 10
2=3
3 PRINT A = 1
4 IF AA = 1 THEN GOTO 3
5 GOTO 4
6 = 2
7 = "X"
8 REM
9 =1
