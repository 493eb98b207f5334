
****** 2 * The statement machine takes a source with a control line: it packs and
****** 3 * leaves comments out as the line translator does
****** 4   CLS ' CLEAR THE SCREEN
****** 5   ' A LINE OF ONLY A COMMENT
****** 6 TOP PRINT "SCORE"; SCORE: REM SHOWN EACH TIME
****** 7   SCORE = SCORE + 1
****** 8   IF SCORE < 3 THEN GOTO TOP
****** 9   END
****** 10 