' six ordinary lines first
START CLS

 PRINT 1
#LIST_OFF
 GOTO START
tron
 PRINT A$;
