' A game whose output name is too long for a disk or a tape
 START PRINT "GUESS MY NUMBER"
 GOTO START
