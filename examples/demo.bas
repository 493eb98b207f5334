' HI-LO: a short number guessing game, the demo of volpex.
' (examples/menu_game.bas is the full game, with a menu and a score table.)
'
' Lines that start with a blank are code; a word in column one is a label;
' a "'" in column one is a comment like this one; "#" lines are directives.

#CONSTANT MAX_TRIES = 7
#CONSTANT HIGH_LIMIT = 100
#CONSTANT POINTS_PER_TRY = 10
#CONSTANT TITLE$ = "*** HI-LO ***"

 REM set up: this whole line is left out of the output
 PRINT TITLE$
 LET TOTAL_SCORE = 0
 LET RANDOM_SEED = 42

NEW_ROUND GOSUB PICK_SECRET
 LET TRIES_USED = 0
 PRINT "GUESS MY NUMBER, 1 TO" + STR$(HIGH_LIMIT)
ASK_GUESS INPUT "YOUR GUESS"; PLAYER_GUESS
 LET TRIES_USED = TRIES_USED + 1
 IF PLAYER_GUESS = SECRET_NUMBER THEN GOTO GOT_IT
 IF PLAYER_GUESS < SECRET_NUMBER THEN PRINT "TOO LOW."
 IF PLAYER_GUESS > SECRET_NUMBER THEN PRINT "TOO HIGH."
 IF TRIES_USED < MAX_TRIES THEN GOTO ASK_GUESS
 PRINT "OUT OF TRIES! IT WAS" + STR$(SECRET_NUMBER)
 GOTO PLAY_AGAIN
GOT_IT LET TOTAL_SCORE = TOTAL_SCORE + (MAX_TRIES - TRIES_USED + 1) * POINTS_PER_TRY
 PRINT "RIGHT! TRIES:" + STR$(TRIES_USED) + "  SCORE:" + STR$(TOTAL_SCORE)
PLAY_AGAIN INPUT "AGAIN (Y/N)"; ANSWER$
 IF LEFT$(ANSWER$, 1) = "Y" THEN GOTO NEW_ROUND
 PRINT "BYE! FINAL SCORE:" + STR$(TOTAL_SCORE)
 END

' a small generator: the same secrets every run, so a test can script the game
PICK_SECRET LET RANDOM_SEED = RANDOM_SEED * 21 + 7: REM full period mod 100
 LET RANDOM_SEED = RANDOM_SEED - INT(RANDOM_SEED / 100) * 100
 LET SECRET_NUMBER = 1 + INT(RANDOM_SEED * HIGH_LIMIT / 100)
 RETURN
