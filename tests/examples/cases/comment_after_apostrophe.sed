# The CoCo's apostrophe comment, which ends the line, as bwbasic's REM.
s/'\r$/:REM\r/
