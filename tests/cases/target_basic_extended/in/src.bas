' A CoCo 2 program: the CoCo 3's words are names, and its statements warn
#CONSTANT WIDTH = 32
#CONSTANT HSTAT = 2
 PALETTE 0, 63
 WIDTH 40
 LOCATE = WIDTH / 2: PRINT WIDTH; LOCATE; HSTAT
 DEF FNHALF(X) = X / 2: PRINT FNHALF(WIDTH): X = USR0(1)
 DIR
