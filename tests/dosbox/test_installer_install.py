"""KEYQUILL.EXE on a real DOS: keys other than Enter are ignored at both
prompts, the four files reach A: with their exact bytes, files already
there are emptied and rewritten, other files are left alone, exit code 0;
and what it writes equals the files of the host-made keyquill.img."""
import pathlib
import sys
import tempfile

import dosbox_run as db
import installer_expect as x

x.require_package()
expected = x.carried()
problems = []

# Stray keys, then Enter, at each prompt; redirected input ends with CR.
ANSWERS = b"x \x1b\r7\r"


def install(floppy, what):
    result = db.run([db.Command("KEYQUILL", input=ANSWERS)], files=[("KEYQUILL.EXE", db.image("KEYQUILL.EXE"))],
                    floppy=floppy)
    if not result.finished:
        problems.append(f"{what}: DOSBox did not finish the batch")
    if result.levels != [0]:
        problems.append(f"{what}: exit code {result.levels}, expected [0]")
    if result.outputs[0] != x.SUCCESS:
        problems.append(f"{what}: console differs:\n{result.outputs[0]!r}\nexpected\n{x.SUCCESS!r}")
    return db.floppy_files(floppy)


with tempfile.TemporaryDirectory() as tmp:
    blank = pathlib.Path(tmp) / "blank.img"
    db.make_floppy(blank)
    written = install(blank, "blank diskette")
    if written != expected:
        problems.append("blank diskette: files differ: " +
                        ", ".join(f"{n} {len(written.get(n) or b'')} bytes, expected {len(expected.get(n) or b'')}"
                                  for n in sorted(set(written) | set(expected))
                                  if written.get(n) != expected.get(n)))
    made = db.floppy_files(db.DOS / "keyquill.img")
    if made != written:
        problems.append(f"keyquill.img holds {sorted(made)} with other bytes than the installer wrote")

    # Longer and shorter stale copies are emptied first; a stranger stays.
    used = pathlib.Path(tmp) / "used.img"
    stranger = b"not part of the package\r\n"
    db.make_floppy(used, files=[("MACRO.COM", b"\xcc" * 9000), ("KEYQUILL.DOC", b"old"),
                                ("README.TXT", stranger)])
    rewritten = install(used, "diskette with old copies")
    if rewritten != dict(expected, **{"README.TXT": stranger}):
        problems.append(f"diskette with old copies: holds {sorted((n, len(d)) for n, d in rewritten.items())}")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
