' SIGNS: a title in semigraphic blocks, saved from memory, and strings the line end closes
 LINE_COUNT = 0
TOP PRINT "èèè WELCOME èèè": GOTO SHOW_MENU
SHOW_MENU LINE_COUNT = LINE_COUNT + 1
 PRINT "œœ";" MENU ";"Ä"
 PRINT "PRESS ANY KEY
 IF LINE_COUNT < 2 THEN GOTO TOP
 PRINT "DONE"; LINE_COUNT: END
