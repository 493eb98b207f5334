15 PRINT 2.5; .5; -2.5; 1E+5; &HFF; &h1F; &O17; AA; AB
16 PRINT -50; -50; +2; 1E-3; 1E5
