1 AA = 1
2 GOTO 4
4 PRINT AA
5 AB$ = "B"
