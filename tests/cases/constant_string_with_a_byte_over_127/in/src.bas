' A byte over 127 in a string is a character of it:
#CONSTANT R$ = "AÈB" + 1
#CONSTANT S$ = "AÈB" Q
#CONSTANT T$ = "AÈB" + "C"
 PRINT R$; S$; T$
