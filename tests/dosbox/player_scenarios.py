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
    return [line for line in text.split("\r\n") if line[:3] in ("00 ", "01 ", "02 ", "05 ", "10 ", "11 ")]
