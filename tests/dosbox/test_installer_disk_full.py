"""KEYQUILL.EXE on a nearly full diskette in a real DOS: the disk-full text
and "Installation cancelled.", exit code 1; the files before the manual
are complete and the manual is left as far as it got, whether the disk
fills up during its first write request or its second."""
import pathlib
import sys
import tempfile

import dosbox_run as db
import installer_expect as x

x.require_package()
expected = x.carried()
problems = []
CLUSTER = 1024  # a 360 KB diskette's allocation unit


def clusters(n):
    return (n + CLUSTER - 1) // CLUSTER * CLUSTER


# (what, bytes left free for the manual): it stops in the first piece, or
# half way through the second.
manual_size = len(expected["KEYQUILL.DOC"])
CASES = [
    ("manual's first piece", clusters(min(30000, manual_size // 2))),
    ("manual's second piece", clusters(65535) + (manual_size - 65536) // 2 // CLUSTER * CLUSTER),
]

for what, manual_room in CASES:
    if manual_room >= manual_size:
        print(f"{what}: not made, this build's manual ({manual_size} bytes) has no such piece")
        continue
    with tempfile.TemporaryDirectory() as tmp:
        floppy = pathlib.Path(tmp) / "full.img"
        db.make_floppy(floppy)
        free = x.free_bytes(floppy)
        floppy.unlink()
        room = clusters(len(expected["MACRO.COM"])) + clusters(len(expected["COMPILER.COM"])) + manual_room
        db.make_floppy(floppy, files=[("FILLER.BIN", b"\xf6" * (free - room))])
        result = db.run([db.Command("KEYQUILL", input=b"\r\r")],
                        files=[("KEYQUILL.EXE", db.image("KEYQUILL.EXE"))], floppy=floppy)
        console = result.outputs[0] or b""
        want = x.BANNER + x.PROMPTS + x.PROGRESS + x.DISK_FULL + x.CANCELLED
        if console != want:
            problems.append(f"{what}: console differs:\n{console!r}\nexpected\n{want!r}")
        if result.levels != [1]:
            problems.append(f"{what}: exit code {result.levels}, expected [1]")
        left = db.floppy_files(floppy)
        for name in ("MACRO.COM", "COMPILER.COM"):
            if left.get(name) != expected[name]:
                problems.append(f"{what}: {name} is not complete")
        manual = left.get("KEYQUILL.DOC")
        if manual is None or not expected["KEYQUILL.DOC"].startswith(manual) \
                or len(manual) >= len(expected["KEYQUILL.DOC"]):
            problems.append(f"{what}: KEYQUILL.DOC should be a part of the manual, is "
                            f"{None if manual is None else len(manual)} bytes")
        if "PRINTDOC.BAT" in left:
            problems.append(f"{what}: PRINTDOC.BAT was written after the failure")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
