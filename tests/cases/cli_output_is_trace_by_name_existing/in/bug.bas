
****** 1 old trace