tron
 POKE &hff22, 0
