"""RECORD into DOSBox's own shell, COMPILER on the source it wrote, then
MACRO playing the macro back into the same shell: one scenario, shared by
the DOSBox and DOSBox-X tests (machine=cga: the shell reads through INT 16h
function 0). The keys are stuffed into the BIOS buffer by KEYTEST (15 at
most): the learn key, F5, "X A{" and Enter, the learn key, "EXIT" and
Enter. X.BAT appends its argument to R.TXT, so both runs leave a line."""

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
