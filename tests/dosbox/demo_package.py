"""The package demo: in headless DOSBox, KEYQUILL.EXE installs the package
onto a blank diskette in A:, A:\\COMPILER.COM compiles a sample source,
A:\\MACRO.COM plays a macro to KEYTEST.COM in execution mode, and then,
resident, types a macro into DOSBox's own shell (machine=cga, where the
shell reads through INT 16h function 0). Prints the transcript."""
import pathlib
import sys
import tempfile

import dosbox_run as db

SOURCE = (b"{BREAK} {ON}\r\n"
          b"{KEY}{F1}  lists the directory\r\n"
          b"{START}dir{ENTER}{STOP}\r\n"
          b"{KEY}{F2}  greets from the shell, then leaves it\r\n"
          b"{START}ECHO Hello from a Keyquill macro>HELLO.TXT{ENTER}EXIT{ENTER}{STOP}\r\n")

# (what the transcript shows as typed, the command, redirected input, captured)
STEPS = [
    ("KEYQUILL", db.Command("KEYQUILL", input=b"\r\r"), "(Enter, Enter)"),
    ("A:\\COMPILER DEMO.SRC DEMO.KEY", db.Command("A:\\COMPILER DEMO.SRC DEMO.KEY"), None),
    ("A:\\MACRO DEMO KEYTEST.COM 5=3B00 0 0 0 0",
     db.Command("A:\\MACRO DEMO KEYTEST.COM 5=3B00 0 0 0 0"), "(KEYTEST stores F1, then reads four keys)"),
    ("A:\\MACRO DEMO /D", db.Command("A:\\MACRO DEMO /D", capture=False), "(stays resident)"),
    ("KEYTEST 5=3C00", db.Command("KEYTEST 5=3C00"), "(F2 waits in the keyboard buffer)"),
    ("COMMAND", db.Command("COMMAND", capture=False), "(a new shell reads F2: the macro types its commands)"),
]


def show(data):
    return (data or b"").decode("cp437", "replace").replace("\r\n", "\n").replace("\r", "\n")


def main():
    if not (db.DOS / "KEYQUILL.EXE").exists():
        print("KEYQUILL.EXE is not built yet: the demo needs MACRO.COM, COMPILER.COM and KEYQUILL.DOC")
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        floppy = pathlib.Path(tmp) / "a.img"
        db.make_floppy(floppy)
        result = db.run([command for _, command, _ in STEPS],
                        files=[("KEYQUILL.EXE", db.image("KEYQUILL.EXE")), ("KEYTEST.COM", db.image("KEYTEST.COM")),
                               ("DEMO.SRC", SOURCE)],
                        floppy=floppy, machine="cga", timeout=90)
        print("C:\\>TYPE DEMO.SRC")
        print(show(SOURCE), end="")
        for (typed, _, note), out, level in zip(STEPS, result.outputs, result.levels):
            print()
            print(f"C:\\>{typed}" + (f"    {note}" if note else ""))
            if out is not None:
                print(show(out), end="" if show(out).endswith("\n") else "\n")
            print(f"[ERRORLEVEL {level}]")
        compiled = (result.drive_c / "DEMO.KEY").exists()
        if not compiled:
            print("(the compiler wrote no DEMO.KEY)")
        hello = result.drive_c / "HELLO.TXT"
        print()
        print("C:\\>TYPE HELLO.TXT    (written by the shell from the F2 macro)")
        print(show(hello.read_bytes()) if hello.exists() else "(missing: the macro did not reach the shell)", end="")
        print()
        print("Drive A: afterwards (read with mtools):")
        for name, data in db.floppy_files(floppy).items():
            print(f"  {name:12} {len(data):7,} bytes")
        if not result.finished:
            print("DOSBox did not finish the batch")
            return 1
        return 0 if compiled and hello.exists() else 1


if __name__ == "__main__":
    sys.exit(main())
