5 PRINT AA$; AB$; "AÈBC"
