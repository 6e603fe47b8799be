"""What KEYQUILL.EXE prints and writes, shared by the installer's DOSBox
scenarios and the package demo."""
import pathlib
import struct
import subprocess
import sys

import dosbox_run as db

SOURCE = pathlib.Path(__file__).resolve().parents[2]

# Writing order, with the fixed stamps (DOS time word, date word).
FILES = [
    ("MACRO.COM", 0x7D01, 0x0EF5),     # 1987-07-21 15:40:02
    ("COMPILER.COM", 0xB8F5, 0x0EF2),  # 1987-07-18 23:07:42
    ("KEYQUILL.DOC", 0x9225, 0x0EF2),  # 1987-07-18 18:17:10
    ("PRINTDOC.BAT", 0xBC8A, 0x0EF1),  # 1987-07-17 23:36:20
]

BANNER = (b"Keyquill; Version 1.00\r\n"
          b"System File Installator\r\n"
          b"Written by the Keyquill authors\r\n"
          b"\n"
          b"Freeware: copy it and share it freely.\r\n"
          b"Read KEYQUILL.DOC for the full terms.\r\n"
          b"\n")

PROMPTS = (b"This program creates the system files\r\n"
           b"for \"Keyquill; Version 1.00.\"\r\n"
           b"\n"
           b"Please take a blank, formatted\r\n"
           b"diskette and label it:\r\n"
           b"    \"Keyquill; Version 1.00\r\n"
           b"     MASTER copy\r\n"
           b"     Freeware, share it freely\r\n"
           b"     Keep it write-protected\"\r\n"
           b"\n"
           b"Press ENTER to continue . . ."
           b"\r\n\n"
           b"The system files created* are:\r\n"
           b"   MACRO.COM\r\n"
           b"   COMPILER.COM\r\n"
           b"   KEYQUILL.DOC\r\n"
           b"   PRINTDOC.BAT\r\n"
           b"\n"
           b"* If any of the above files already\r\n"
           b"exist, they will be overwritten.\r\n"
           b"\n"
           b"Now, place the labeled diskette in\r\n"
           b"Drive A:. Press Ctrl-C to exit to DOS,\r\n"
           b"or press ENTER to begin creating system\r\n"
           b"files . . .")

PROGRESS = b"\r\n\nCreating system files...please wait.\r\n"
FINISHED = b"\r\nFinished creating files. Please keep\r\nthis program file for uploading to BBSs.\r\n"
DISK_FULL = (b"\r\nDiskette is full. Re-run this program\r\n"
             b"with a diskette with about 84,992 or\r\n"
             b"more bytes free.\r\n\n")
CANCELLED = b"Installation cancelled.\r\n\n"

SUCCESS = BANNER + PROMPTS + PROGRESS + FINISHED


def require_package():
    """Fails the scenario when the build made no package."""
    if not (db.DOS / "KEYQUILL.EXE").exists():
        print("KEYQUILL.EXE was not built")
        sys.exit(1)


def carried():
    """{name: bytes} of the four files as this build made them."""
    files = {name: (db.DOS / name).read_bytes() for name, _, _ in FILES if name != "PRINTDOC.BAT"}
    files["PRINTDOC.BAT"] = (SOURCE / "payload" / "PRINTDOC.BAT").read_bytes()
    return files


def root_directory(image):
    """{NAME.EXT: (size, time word, date word)} read from a FAT image's root
    directory entries, so stamps are seen to the second."""
    data = pathlib.Path(image).read_bytes()
    sector, _, reserved, fats, entries = struct.unpack_from("<HBHBH", data, 11)
    fat_sectors = struct.unpack_from("<H", data, 22)[0]
    at = (reserved + fats * fat_sectors) * sector
    found = {}
    for i in range(entries):
        entry = data[at + 32 * i: at + 32 * (i + 1)]
        if entry[0] == 0:
            break
        if entry[0] == 0xE5 or entry[11] & 0x18:  # deleted, volume label or directory
            continue
        name = entry[0:8].decode("ascii").rstrip()
        ext = entry[8:11].decode("ascii").rstrip()
        time, date, _, size = struct.unpack_from("<HHHI", entry, 22)
        found[name + ("." + ext if ext else "")] = (size, time, date)
    return found


def free_bytes(image):
    """Bytes free on a FAT image, as mtools counts them."""
    out = subprocess.run(["mdir", "-i", str(image), "::"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "bytes free" in line:
            return int(line.split("bytes free")[0].replace(" ", "").replace(",", ""))
    raise RuntimeError("mdir printed no free space: " + out)
