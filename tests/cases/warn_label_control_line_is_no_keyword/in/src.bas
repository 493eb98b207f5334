TROFF
tron
exit
