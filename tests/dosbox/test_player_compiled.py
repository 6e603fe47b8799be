"""A data file written by COMPILER.COM plays in MACRO.COM on a real DOS:
the compiler turns the four-line example into DIR.KEY, the player runs
KEYTEST.COM with it, and Ctrl-A types d, i, r and Enter; Alt-F10 toggles."""
import sys
import dosbox_run as db
import player_scenarios as ps

SOURCE = b"{BREAK}={OFF}\r\n{MACROTOGGLE}={ALTF10}\r\n{KEY}={CTRLA}\r\n{START}dir{ENTER}{STOP}\r\n"
commands = [
    db.Command("COMPILER DIR.SRC DIR.KEY"),
    db.Command("MACRO DIR KEYTEST.COM 5=1E01 5=7100 5=1E01 5=7100 5=1E01 0 0 0 0 0 0"),
]
result = db.run(commands, files=ps.player_files(("COMPILER.COM", db.image("COMPILER.COM")), ("DIR.SRC", SOURCE)))
problems = [] if result.finished else ["DOSBox did not finish the batch"]
if result.levels[0] != 0:
    problems.append(f"COMPILER: exit code {result.levels[0]}: {result.outputs[0]!r}")
lines = [l[:10] for l in ps.keytest_lines(result.outputs[1])]
want = ["05 AX=0500"] * 5 + ["00 AX=2064", "00 AX=1769", "00 AX=1372", "00 AX=1C0D",
                             "00 AX=1E01",   # toggled off: Ctrl-A itself
                             "00 AX=2064"]   # toggled on again: the macro
if lines != want:
    problems.append(f"KEYTEST got {lines}, expected {want}")
if result.levels[1] != 1:
    problems.append(f"MACRO: exit code {result.levels[1]}, expected 1 ({'{BREAK}={OFF}'})")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
