"""RECORD into DOSBox's own shell, COMPILER on the source it wrote, then
MACRO playing the macro back into the same shell. The keys are stuffed
into the BIOS buffer by KEYTEST (15 at most): the learn key, F5, "X A{" and
Enter, the learn key, "EXIT" and Enter. X.BAT appends its argument to
R.TXT, so both runs leave a line. With machine=cga the shell reads through
INT 16h function 0; on the default machine through 10h, which RECORD and
MACRO follow with /E."""
import dosbox_run as db

LEARN, F5, ENTER = 0x8300, 0x3F00, 0x1C0D
SCAN = {"X": 0x2D, "A": 0x1E, " ": 0x39, "{": 0x1A, "E": 0x12, "I": 0x17, "T": 0x14}


def keys(text):
    return [ENTER if c == "\r" else SCAN[c] << 8 | ord(c) for c in text]


def stuff(words):
    return "KEYTEST " + " ".join(f"5={w:04X}" for w in words)


RECORDED = [LEARN, F5, *keys("X A{\r"), LEARN, *keys("EXIT\r")]
PLAYED = [F5, *keys("EXIT\r")]
X_BAT = b"ECHO %1>>R.TXT\r\n"
SOURCE = b"{BREAK}={ON}\r\n{KEY}{F5} recorded keys\r\n{START}\r\nX A{{}{ENTER}\r\n{STOP}\r\n"
R_TXT = b"A{\r\nA{\r\n"


def check(machine, switch=""):
    """Runs the scenario; returns the problems found."""
    files = [(name, db.image(name)) for name in ("RECORD.COM", "COMPILER.COM", "MACRO.COM", "KEYTEST.COM")]
    files.append(("X.BAT", X_BAT))
    result = db.run([db.Command(stuff(RECORDED)), db.Command(f"RECORD R.SRC{switch}", capture=False),
                     db.Command("COMPILER R.SRC R.KEY"), db.Command(f"MACRO R.KEY{switch} /D", capture=False),
                     db.Command(stuff(PLAYED)), db.Command("COMMAND", capture=False)],
                    files=files, machine=machine, timeout=90)
    problems = [] if result.finished else ["DOSBox did not finish the batch"]
    read = lambda name: (result.drive_c / name).read_bytes() if (result.drive_c / name).exists() else None
    if read("R.SRC") != SOURCE:
        problems.append(f"R.SRC: {read('R.SRC')!r}")
    if result.levels[1] != 0:
        problems.append(f"RECORD's exit code: {result.levels[1]}")
    compiled = result.outputs[2] or b""
    if b"Compile complete" not in compiled or result.levels[2] != 0:
        problems.append(f"COMPILER: {compiled!r}")
    if read("R.TXT") != R_TXT:
        problems.append(f"R.TXT: {read('R.TXT')!r}")
    return problems
