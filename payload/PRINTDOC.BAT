REM
REM Please turn off your printer, 
REM advance paper to the beginning of
REM the next page, then turn your 
REM printer back on. Then,
PAUSE
TYPE KEYQUILL.DOC >PRN:
