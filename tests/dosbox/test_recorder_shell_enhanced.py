"""The shell scenario of recorder_scenario.py on DOSBox's default machine,
whose shell reads through INT 16h function 10h: RECORD and MACRO with /E."""
import sys
import dosbox_run as db
import recorder_scenario as rs

if not (db.DOS / "RECORD.COM").exists():
    sys.exit(77)
problems = rs.check("svga_s3", " /E")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
