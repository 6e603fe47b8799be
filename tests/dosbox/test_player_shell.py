"""A resident macro typed into DOSBox's own shell: with machine=cga the
shell reads its command line through INT 16h function 0, so F1 stuffed into
the BIOS buffer by KEYTEST makes a new shell run the macro's commands."""
import sys
import dosbox_run as db
import player_scenarios as ps

SHELL_MACRO = ps.data_file(macros=[(ps.F1, ps.typed("ECHO HI>SHELL.TXT\rEXIT\r"))])
result = db.run([db.Command("MACRO SH /D", capture=False), db.Command("KEYTEST 5=3B00"),
                 db.Command("COMMAND", capture=False)],
                files=ps.player_files(("SH.KEY", SHELL_MACRO)), machine="cga", timeout=60)
problems = [] if result.finished else ["DOSBox did not finish the batch (the shell never got EXIT)"]
made = result.drive_c / "SHELL.TXT"
if not made.exists() or made.read_bytes() != b"HI\r\n":
    problems.append(f"SHELL.TXT: {made.read_bytes() if made.exists() else 'missing'}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
