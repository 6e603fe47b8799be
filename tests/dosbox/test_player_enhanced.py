"""The enhanced-keyboard switch in DOSBox's default machine (svga_s3),
whose shell reads its command line through INT 16h function 10h: with
`MACRO T /E /D`, F1 stuffed into the BIOS buffer by KEYTEST makes a new
shell run the macro's commands; with `MACRO T /D` the same F1 plays
nothing (the shell then gets EXIT typed after it, so the run ends)."""
import sys
import dosbox_run as db
import player_scenarios as ps

SHELL_MACRO = ps.data_file(macros=[(ps.F1, ps.typed("ECHO HI>SHELL.TXT\rEXIT\r"))])
EXIT_TYPED = " ".join(f"5={k:04X}" for k in ps.typed("EXIT\r"))


def shell_run(macro_command, stuffed):
    return db.run([db.Command(macro_command, capture=False), db.Command("KEYTEST " + stuffed),
                   db.Command("COMMAND", capture=False)],
                  files=ps.player_files(("T.KEY", SHELL_MACRO)), timeout=60)


problems = []
with_switch = shell_run("MACRO T /E /D", "5=3B00")
made = with_switch.drive_c / "SHELL.TXT"
if not with_switch.finished:
    problems.append("with /E: DOSBox did not finish the batch (the shell never got EXIT)")
if not made.exists() or made.read_bytes() != b"HI\r\n":
    problems.append(f"with /E: SHELL.TXT: {made.read_bytes() if made.exists() else 'missing'}")

without = shell_run("MACRO T /D", "5=3B00 " + EXIT_TYPED)
if not without.finished:
    problems.append("without /E: DOSBox did not finish the batch")
if (without.drive_c / "SHELL.TXT").exists():
    problems.append("without /E: the macro ran in a shell that reads with 10h")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
