"""COMPILER.COM on a real DOS: the worked examples compile to their exact
bytes, errors delete the data file and end with ERRORLEVEL 1, the prompts
work with redirected input, and keyquill-compiler on the host prints the
same text and writes the same data file for every case."""
import os
import subprocess
import sys
import tempfile
import pathlib
import dosbox_run as db

SIX_LINES = (b"{BREAK}={OFF}\r\n{MACROTOGGLE}={CTRLF10}\r\n{KEY}={ALT D} lists the directory\r\n"
             b"{START}\r\ndir /w{ENTER}\r\n{STOP}\r\n")
FOUR_LINES = b"{BREAK}={OFF}\r\n{MACROTOGGLE}={ALTF10}\r\n{KEY}={CTRLA}\r\n{START}dir{ENTER}{STOP}\r\n"
ONE_LINE = b"{BREAK}={ON}{KEY}={F1}{START}a{STOP}"
ERRORS = b"{BREAK}={ON}\r\n{KEY}{F1}{START}{XYZ}{STOP}\r\n{KEY}{F1}{START}b{STOP}\r\n"
LARGE = b"{BREAK}={ON}\r\n" + b"".join(
    b"{KEY}{ALT%c}\r\n{START}echo %c{ENTER}\tdir /w{ENTER}{STOP}\r\ncomment line\r\n" % (c, c)
    for c in b"QWERTYUIOPASDFGHJKLZXCVBNM") * 40

SOURCES = [("SIX.SRC", SIX_LINES), ("FOUR.SRC", FOUR_LINES), ("ONE.SRC", ONE_LINE),
           ("ERR.SRC", ERRORS), ("LARGE.SRC", LARGE), ("EMPTY.SRC", b"")]

# (command tail, redirected input, data file written, expected data bytes or None)
cases = [
    ("SIX SIX", None, "SIX.KEY", bytes.fromhex(
        "01 00 67 00 20 64 20 69 17 72 13 20 39 2F 35 77 11 0D 1C 00 00".replace(" ", ""))),
    ("FOUR.SRC FOUR.KEY", None, "FOUR.KEY", bytes.fromhex(
        "01 00 71 01 1E 64 20 69 17 72 13 0D 1C 00 00".replace(" ", ""))),
    ("ONE", b"\r", "ONE.KEY", bytes.fromhex("00FFFF003B611E0000")),   # Enter takes the default
    (" ", b"ONE\r\r", "ONE.KEY", bytes.fromhex("00FFFF003B611E0000")),  # both prompts
    ("ERR", b"\r", "ERR.KEY", None),
    ("LARGE LARGE", None, "LARGE.KEY", None),
    ("EMPTY EMPTY", None, "EMPTY.KEY", None),
    ("MISSING X", None, "X.KEY", None),
]

problems = []
host = db.BUILD / "bin" / "keyquill-compiler"
host_results = []
for tail, given, data_name, _ in cases:
    with tempfile.TemporaryDirectory() as tmp:
        for name, data in SOURCES:
            (pathlib.Path(tmp) / name).write_bytes(data)
        run = subprocess.run([str(host)] + tail.split(), cwd=tmp, input=given or b"", capture_output=True)
        out = pathlib.Path(tmp) / data_name
        host_results.append((run.stdout, run.returncode, out.read_bytes() if out.exists() else None))

data_after = []
for index, (tail, given, data_name, _) in enumerate(cases):
    # One DOSBox per case, so every data file is observed as that run left it.
    r = db.run([db.Command("COMPILER " + tail if tail.strip() else "COMPILER", input=given)],
               files=[("COMPILER.COM", db.image("COMPILER.COM"))] + SOURCES)
    if not r.finished:
        problems.append(f"{tail!r}: DOSBox did not finish")
        data_after.append((None, None, None))
        continue
    files = {p.name.upper(): p.read_bytes() for p in r.drive_c.iterdir()}
    data_after.append((r.outputs[0], r.levels[0], files.get(data_name)))

for (tail, given, data_name, want), (printed, level, data), (h_printed, h_level, h_data) in zip(
        cases, data_after, host_results):
    if printed is None:
        continue
    if want is not None and data != want:
        problems.append(f"{tail!r}: data {data.hex() if data else None}, expected {want.hex()}")
    if want is not None and level != 0:
        problems.append(f"{tail!r}: ERRORLEVEL {level}, expected 0")
    if want is None and tail.startswith(("ERR", "EMPTY", "MISSING")) and (level != 1 or data is not None):
        problems.append(f"{tail!r}: ERRORLEVEL {level} and data file {data is not None}, expected 1 and none")
    if printed != h_printed:
        problems.append(f"{tail!r}: DOS printed {printed!r}\n   host printed {h_printed!r}")
    if level != h_level or data != h_data:
        problems.append(f"{tail!r}: DOS gave {level} and {data!r}, host {h_level} and {h_data!r}")
if b"Expression key not found:\r\n{XYZ}\r\nThis occurred on line: 2\r\n\r\n" not in data_after[4][0]:
    problems.append("ERR: the report of {XYZ} is missing")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
