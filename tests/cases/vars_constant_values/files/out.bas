15 PRINT 2.5; .5; -2.5; 1E+5; &HFF; &H1F; &O17; Pending; Pending
16 PRINT -50; 50; +2; 1E-3; 1E5
