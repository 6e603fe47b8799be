"""RECORD learns a macro typed into DOSBox's shell; the source it writes
compiles without a report, and MACRO plays it into a new shell with the
same result (see recorder_scenario.py)."""
import sys
import dosbox_run as db
import recorder_scenario as rs

if not (db.DOS / "RECORD.COM").exists():
    sys.exit(77)
files = [(name, db.image(name)) for name in ("RECORD.COM", "COMPILER.COM", "MACRO.COM", "KEYTEST.COM")]
files.append(("X.BAT", rs.X_BAT))
result = db.run([db.Command(rs.stuff(rs.RECORDED)), db.Command("RECORD R.SRC", capture=False),
                 db.Command("COMPILER R.SRC R.KEY"), db.Command("MACRO R.KEY /D", capture=False),
                 db.Command(rs.stuff(rs.PLAYED)), db.Command("COMMAND", capture=False)],
                files=files, machine="cga", timeout=90)
problems = [] if result.finished else ["DOSBox did not finish the batch"]
read = lambda name: (result.drive_c / name).read_bytes() if (result.drive_c / name).exists() else None
if read("R.SRC") != rs.SOURCE:
    problems.append(f"R.SRC: {read('R.SRC')!r}")
if result.levels[1] != 0:
    problems.append(f"RECORD's exit code: {result.levels[1]}")
compiled = result.outputs[2] or b""
if b"Compile complete" not in compiled or result.levels[2] != 0:
    problems.append(f"COMPILER: {compiled!r}")
if read("R.TXT") != rs.R_TXT:
    problems.append(f"R.TXT: {read('R.TXT')!r}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
