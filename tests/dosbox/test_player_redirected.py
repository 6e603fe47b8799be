"""MACRO.COM staying resident with its output redirected to a file: the
player closes its standard handles before it stays, so DOS finishes
LOG.TXT at once and a later TYPE in the same session shows the banner (a
handle the resident copy kept would hold the file open, its bytes
unwritten). The exit code is 2, and later programs still get macros."""
import sys
import dosbox_run as db
import player_scenarios as ps

commands = [db.Command("MACRO F1 /D >LOG.TXT", capture=False), db.Command("TYPE LOG.TXT"),
            db.Command("KEYTEST 5=3B00 0 0 0 0")]
result = db.run(commands, files=ps.player_files(("F1.KEY", ps.F1_DIR)))
problems = [] if result.finished else ["DOSBox did not finish the batch"]
if result.outputs[1] != ps.BANNER:
    problems.append(f"TYPE LOG.TXT in the session: {result.outputs[1]!r}")
if result.levels[0] != 2:
    problems.append(f"MACRO F1 /D >LOG.TXT: exit code {result.levels[0]}, expected 2")
lines = [l[:10] for l in ps.keytest_lines(result.outputs[2])]
if lines != ["05 AX=0500", "00 AX=2064", "00 AX=1769", "00 AX=1372", "00 AX=1C0D"]:
    problems.append(f"after it: {result.outputs[2]!r}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
