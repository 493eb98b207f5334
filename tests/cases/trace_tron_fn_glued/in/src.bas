tron
 DEF FNSQ(X) = X * X: PRINT FNSQ(2); FNA
