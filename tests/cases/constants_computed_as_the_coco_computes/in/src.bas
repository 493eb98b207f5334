' Each step in the CoCo's numbers (a 32-bit mantissa), rounded as its ROM
' rounds, and the value written as its PRINT writes it: nine digits, the
' ninth rounded up from a half
#CONSTANT KA = 12345678.25*1
#CONSTANT KB = 1234567+1/8
#CONSTANT KC = 100000000.5+0
#CONSTANT KD = 65535*65535
#CONSTANT KE = 1234567885+0
#CONSTANT KF = .1+.2-.3
#CONSTANT KG = 1/3-.333333333
#CONSTANT KH = 1/3
#CONSTANT KI = 22/7
#CONSTANT KJ = 999999999.5+0
#CONSTANT KK = .0099999999+0
#CONSTANT KL = 1/1000
#CONSTANT KM = 5E-9+0
#CONSTANT KN = 1.7E38+0
 PRINT KA; KB; KC; KD; KE; KF; KG
 PRINT KH; KI; KJ; KK; KL; KM; KN
' "^" as Extended Color BASIC does it, by LOG and EXP
#CONSTANT KP = 2^20
#CONSTANT KQ = 2^.5
#CONSTANT KR = (-2)^3
#CONSTANT KS = 3^2
#CONSTANT KT = 2^126
#CONSTANT KU = 0^0
#CONSTANT KV = 1024*1024
 PRINT KP; KQ; KR; KS; KT; KU; KV
' The bits below a sum that carried stay for the next step
#CONSTANT KW = 1332.20-(464.756+670.630)
#CONSTANT KX = 1332.20-1135.386
 PRINT KW; KX
