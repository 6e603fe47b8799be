"""MACRO.COM in execution mode on a real DOS: KEYTEST.COM, run by the
player, receives the F1 macro (d, i, r, Enter) and the toggle key switches
macros off and on; the exit code is the options byte; failures print one
message and end with 128."""
import sys
import dosbox_run as db
import player_scenarios as ps

BREAK_OFF = ps.data_file(options=1, toggle=ps.ALT_F10, macros=[(ps.F1, ps.DIR)])
cases = [
    # (command, expected KEYTEST lines or printed text, expected exit code)
    ("MACRO F1 KEYTEST.COM 5=3B00 5=1E61 0 1 0 0 0 0",
     ["05 AX=0500", "05 AX=0500", "00 AX=2064", "01 AX=1769 ZF=0", "00 AX=1769", "00 AX=1372",
      "00 AX=1C0D", "00 AX=1E61"], 0),
    # toggle off: F1 arrives as itself; toggle on: F1 plays
    ("MACRO F1.KEY KEYTEST.COM 5=7100 5=3B00 5=7100 5=3B00 0 0 0",
     ["05 AX=0500"] * 4 + ["00 AX=3B00", "00 AX=2064", "00 AX=1769"], 0),
    # the extended functions never see a macro, and do see the toggle key
    ("MACRO F1 KEYTEST.COM 5=3B00 5=7100 11 10 10",
     ["05 AX=0500", "05 AX=0500", "11 AX=3B00 ZF=0", "10 AX=3B00", "10 AX=7100"], 0),
    ("MACRO OFF KEYTEST.COM 5=3B00 0", ["05 AX=0500", "00 AX=2064"], 1),
    ("MACRO NOPE KEYTEST.COM", ps.BANNER + b'File not found:\r\n"NOPE.KEY"\r\n\r\n', 128),
    ("MACRO F1 NOPROG", ps.BANNER + b'File not found:\r\n"NOPROG"\r\n\r\n', 128),
    ("MACRO F1", ps.BANNER + b"Bad parameters.\r\n\r\n", 128),
    ("MACRO EVEN KEYTEST.COM", ps.BANNER + b"Data file invalid.\r\n\r\n", 128),
    ("MACRO OFF NOPROG", ps.BANNER + b'File not found:\r\n"NOPROG"\r\n\r\n', 129),
    # the program still finds its keys after a failed run unhooked the filter
    ("KEYTEST 5=3B00 0", ["05 AX=0500", "00 AX=3B00"], 0),
]

result = db.run([db.Command(c) for c, _, _ in cases],
                files=ps.player_files(("F1.KEY", ps.F1_DIR), ("OFF.KEY", BREAK_OFF), ("EVEN.KEY", b"\0\xff\xff\0")))
problems = [] if result.finished else ["DOSBox did not finish the batch"]
for (command, want, level), out, got_level in zip(cases, result.outputs, result.levels):
    if isinstance(want, bytes):
        if out != want:
            problems.append(f"{command}: printed {out!r}, expected {want!r}")
    else:
        lines = ps.keytest_lines(out)
        if [l[:len(w)] for l, w in zip(lines, want)] != want or len(lines) != len(want):
            problems.append(f"{command}: KEYTEST got {lines}, expected {want}")
        if any(not l.endswith(" KEPT") for l in lines):
            problems.append(f"{command}: registers changed: {lines}")
    if got_level != level:
        problems.append(f"{command}: exit code {got_level}, expected {level}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
