' STARLIGHT SHOW: a graphics and sound demo for Extended Color BASIC.
'
' DRAW and PLAY strings use the substring form X, name, semicolon:
'  - "XHOUSE$;" with a string VARIABLE keeps the X; volpex puts in the
'    two-letter name, and the CoCo runs the commands held in the variable;
'  - "XSQUARE$;" with a string CONSTANT becomes the constant's commands
'    and the semicolon, written right into the string for the CoCo.

#CONSTANT GRAPHICS_MODE = 3
#CONSTANT COLOUR_SET = 0
#CONSTANT STAR_COUNT = 40
#CONSTANT SCREEN_RAM = &H400
#CONSTANT LAST_ROW = &H1E0
#CONSTANT BLOCK_CHAR = &HAF
#CONSTANT FAST_POKE = &HFFD7
#CONSTANT SLOW_POKE = &HFFD6
#CONSTANT SQUARE$ = "U10R10D10L10"
#CONSTANT BIG_SQUARE$ = "S8;XSQUARE$;S4"
#CONSTANT GO_CENTRE$ = "BM128,96"
#CONSTANT FANFARE$ = "T6;O3;L8;C;E;G;O4;L4;C"

' ---------------------------------------------------------------- the title page
 PCLEAR 4: REM four graphics pages, set aside before anything else
 CLS 0
 FOR COLUMN = 0 TO 31
   POKE SCREEN_RAM + COLUMN, BLOCK_CHAR
   POKE SCREEN_RAM + LAST_ROW + COLUMN, BLOCK_CHAR
 NEXT COLUMN
 PRINT @ 233, "STARLIGHT SHOW";
 PRINT @ 296, "PRESS ANY KEY";
 GOSUB WAIT_KEY

' ---------------------------------------------------------------- the shapes, held in string variables
 LET HOUSE$ = "U30E20F20D30L40"
 LET DOOR$ = "BR15U12R10D12"
 LET PETAL$ = "E10F10G10H10"
 LET TUNE$ = "O3;L8;EDCDEEE;P8;DDD;P8;EGG"

' ---------------------------------------------------------------- a night sky
 PMODE GRAPHICS_MODE, 1
 PCLS 3
 SCREEN 1, COLOUR_SET
 POKE FAST_POKE, 0: REM high speed while we draw
 FOR STAR = 1 TO STAR_COUNT
   PSET (RND(256) - 1, RND(150) - 1, 2)
 NEXT STAR
 COLOR 1, 3
 LINE (0, 176)-(255, 191), PSET, BF

' ---------------------------------------------------------------- a house from two variables
 DRAW "BM40,176;C4;XHOUSE$;XDOOR$;"
 PAINT (45, 160), 4, 4

' ---------------------------------------------------------------- squares written in by constants
 DRAW "BM150,40;C2;XSQUARE$;BR15;XSQUARE$;BR15;XSQUARE$;"
 DRAW "BM200,80;C4;XBIG_SQUARE$;"

' ---------------------------------------------------------------- a flower turned with the A command
 FOR TURN = 0 TO 3
   DRAW "XGO_CENTRE$;C2;A" + MID$(STR$(TURN), 2) + ";XPETAL$;"
 NEXT TURN
 DRAW "A0"
 CIRCLE (128, 96), 30, 4
 CIRCLE (128, 96), 50, 1, .4

' ---------------------------------------------------------------- sound
' (words may be typed in lower case: volpex writes them in upper case)
 poke slow_poke, 0: rem back to normal speed so the music keeps time
 for pitch = 100 to 220 step 20
   sound pitch, 1
 next pitch
 PLAY "V31;XFANFARE$;P4;XTUNE$;"
 FOR FLASH = 1 TO 6
   SCREEN 1, FLASH AND 1
   SOUND 180, 1
 NEXT FLASH
 SCREEN 1, COLOUR_SET
 GOSUB WAIT_KEY

' ---------------------------------------------------------------- good night
 SCREEN 0, 0
 CLS
 PRINT "THANKS FOR WATCHING!"
 END

' ---------------------------------------------------------------- wait for any key
WAIT_KEY LET KEY_PRESSED$ = INKEY$
 IF KEY_PRESSED$ = "" THEN GOTO WAIT_KEY
 RETURN
