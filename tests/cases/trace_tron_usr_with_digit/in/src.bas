tron
 POKE USR0(0), 1
