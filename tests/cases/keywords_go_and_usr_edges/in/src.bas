' GO with no TO or SUB after it, and words that only look like USR with its digit
TOP FOR GO_ON = 1 TO 3: NEXT GO_ON
 GO TOP: GO X TO TOP
 GO: TO NOWHERE
 FOR I = 1 TO LIMIT: GOSUB TOP: NEXT I
 A = USR10(0) + USR(0) + USRA(0) + DEFUSR + XUSR0
 DATA GO, SUB, DOS, USR1
 GO10
