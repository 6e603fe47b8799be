"""Data files and KEYTEST lines shared by the player's DOSBox scenarios.
The data files are written as bytes here, so the scenarios need no compiler."""
import struct


def data_file(options=0, toggle=0xFFFF, macros=()):
    """A .KEY file: options byte, toggle key word, then (key, [words]) declarations."""
    out = bytes([options]) + struct.pack("<H", toggle)
    for key, words in macros:
        out += struct.pack("<H", key) + b"".join(struct.pack("<H", w) for w in words) + b"\0\0"
    return out


F1, ALT_F10 = 0x3B00, 0x7100
DIR = [0x2064, 0x1769, 0x1372, 0x1C0D]  # d, i, r, ENTER
F1_DIR = data_file(toggle=ALT_F10, macros=[(F1, DIR)])


def keytest_lines(output):
    """KEYTEST's answer lines, without the player's banner in front."""
    text = (output or b"").decode("ascii", "replace")
    lines = (line.strip("\r") for line in text.split("\n"))
    return [line for line in lines if line[:3] in ("00 ", "01 ", "02 ", "05 ", "10 ", "11 ")]


def typed(text):
    """Key words for plain text: the ASCII code with a scan byte of 0, CR as Enter."""
    return [0x1C0D if c == "\r" else ord(c) for c in text]


def player_files(*data_files):
    """MACRO.COM, KEYTEST.COM and the given (name, bytes) data files for drive C:."""
    import dosbox_run as db
    return [("MACRO.COM", db.image("MACRO.COM")), ("KEYTEST.COM", db.image("KEYTEST.COM")), *data_files]


BANNER = (b"\r\nKeyquill; Version 1.00\r\nA keyboard macro player for DOS\r\n\n"
          b"Free to copy and share unchanged.\r\nProvided as is, without any warranty.\r\n\n")
