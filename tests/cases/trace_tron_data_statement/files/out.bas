1 REM
2 DATA Ab,  &Z: AA = 1
