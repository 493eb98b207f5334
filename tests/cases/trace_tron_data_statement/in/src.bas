tron
 DATA Ab,  &Z: X = 1
