 Print Count_1, count_1, COUNT_1
 PRINT A$B, A~B, X$$, name$;
 PRINT E; EE; 1E5; E12; e12; 0123
 PRINT 1E5A; 2_; 1$
 PRINT 1.5; 1E+5; abc.def
 PRINTER = GOTOX + TO + OR
