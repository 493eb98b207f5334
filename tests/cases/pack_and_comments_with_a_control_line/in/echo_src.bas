echo
* The statement machine takes a source with a control line: it packs and
* leaves comments out as the line translator does
  CLS ' CLEAR THE SCREEN
  ' A LINE OF ONLY A COMMENT
TOP PRINT "SCORE"; SCORE: REM SHOWN EACH TIME
  SCORE = SCORE + 1
  IF SCORE < 3 THEN GOTO TOP
  END
