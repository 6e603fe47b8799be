"""RECORD learns a macro typed into DOSBox's shell (machine=cga, INT 16h
function 0); the source it writes compiles without a report, and MACRO
plays it into a new shell with the same result (recorder_scenario.py)."""
import sys
import dosbox_run as db
import recorder_scenario as rs

if not (db.DOS / "RECORD.COM").exists():
    sys.exit(77)
problems = rs.check("cga")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
