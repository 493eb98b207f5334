' A machine-code routine set up and called: DEFUSR and USR with their
' digit right after lines and words that end in other keywords
#CONSTANT ROUTINE = &HE00
 defusr0 = ROUTINE
START CLS
 PRINT "READY": DEFUSR9 = ROUTINE + 16: RESULT = USR0(1) + usr9(0)
 IF RESULT THEN GOTO START ELSE DEFUSR1 = ROUTINE
 GOTO START: DEFUSR2 = 0
