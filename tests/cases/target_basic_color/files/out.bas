3 AA = 3: AB = AA * 2
4 PRINT 3; AB; AC; AD
5 AE AF(AG) = AG
6 AG = AH(1): AI 4
