' COLORS: cycle the border with the SAM and PIA bits, typed in lower case
#CONSTANT PIA_B = &hff22
#CONSTANT MODE_BITS = &o370
 cls
 for shade = 0 to 7
 poke pia_b, (peek(&hff22) and mode_bits) or shade * &h08
 for pause = 1 to 200: next pause
 next shade
 print "DONE AT "; hex$(peek(&Hff22)); " MASK &O"; &o17
 end
