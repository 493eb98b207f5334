TRON
Label
debug 
 echo
Exit
	tron
 PRINT 7
