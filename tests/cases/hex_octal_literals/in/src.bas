 POKE &HFF00,&h1f
 A=&O17
 A=&O18+1
 A=&o7f
 A=&X1
 A=&
 A=&H
 A=&HFFG
 A=&ha0b9:B=&o0
