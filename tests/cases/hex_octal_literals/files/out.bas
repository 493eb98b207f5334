1 POKE &HFF00,&H1F
2 A=&O17
3 A=
4 A=
5 A=
6 A=
7 A=&H
8 A=&HFFG
9 A=&HA0B9:B=&O0
