' A definition that fails defines nothing, though its string drew a name:
#CONSTANT T$ = "XA$;" Q
#CONSTANT U$ "XB$;"
#CONSTANT V = "XC$;"
' and a name before another defines nothing either
#CONSTANT W$ "XD$;" Y = 5
 PRINT T$; A$: PRINT U$; B$: PRINT V; C$
 PRINT W$; D$; Y
