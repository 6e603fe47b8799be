"""Builds the browser page: python3 web/make_site.py BUILD OUT.

OUT receives index.html, the js-dos player from web/node_modules (with its
emulators), and keyquill.jsdos: a bundle holding the package's floppy
image (BUILD/dos/keyquill.img, mounted as A:), a sample source that the
page's DOS compiles and loads with the player resident, and RECORD.COM."""
import pathlib
import shutil
import sys
import zipfile

HERE = pathlib.Path(__file__).resolve().parent

SAMPLE = (b"{BREAK} {ON}\r\n"
          b"{KEY}{F2}  greets from the shell\r\n"
          b"{START}ECHO Hello from a Keyquill macro{ENTER}{STOP}\r\n"
          b"{KEY}{F3}  leaves a note in HELLO.TXT and shows it\r\n"
          b"{START}ECHO Keyquill was here>HELLO.TXT{ENTER}TYPE HELLO.TXT{ENTER}{STOP}\r\n"
          b"{KEY}{F4}  lists the diskette in A:\r\n"
          b"{START}DIR A:{ENTER}{STOP}\r\n")

# /E: on DOSBox's default machine this shell reads its command line
# through INT 16h function 10h, which the player serves only with /E.
START = (b"@ECHO OFF\r\n"
         b"A:\\COMPILER SAMPLE SAMPLE >NUL\r\n"
         b"A:\\MACRO SAMPLE /E /D >NUL\r\n"
         b"ECHO Keyquill is resident. Its macros, from SAMPLE.SRC:\r\n"
         b"ECHO.\r\n"
         b"TYPE SAMPLE.SRC\r\n"
         b"ECHO.\r\n"
         b"ECHO Press F2, F3 or F4 at the prompt.\r\n"
         b"ECHO ready>READY.TXT\r\n")

DOSBOX_CONF = "\n".join([
    "[sdl]", "autolock=false",
    "[dosbox]", "memsize=16",
    "[cpu]", "core=normal", "cycles=max",
    "[mixer]", "nosound=true",
    "[speaker]", "pcspeaker=false",
    "[autoexec]", "@ECHO OFF", "mount c . >NUL", "imgmount a keyquill.img -t floppy >NUL", "c:", "CLS",
    "CALL START.BAT", ""])


def bundle(path, floppy, recorder):
    # js-dos reads the configuration from .jsdos/; directory entries are
    # written explicitly, as its unpacker needs them.
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(".jsdos/", b"")
        z.writestr(".jsdos/dosbox.conf", DOSBOX_CONF)
        z.writestr("keyquill.img", floppy)
        z.writestr("SAMPLE.SRC", SAMPLE)
        z.writestr("START.BAT", START)
        z.writestr("RECORD.COM", recorder)  # beside the package, on C:


def main(build, out):
    build, out = pathlib.Path(build), pathlib.Path(out)
    player = HERE / "node_modules" / "js-dos" / "dist"
    if not player.exists():
        print("web/node_modules is missing: run ./run web (it installs js-dos with npm ci)")
        return 1
    if out.exists():
        shutil.rmtree(out)
    # Source maps and symbol tables are for debugging the player, not for the page.
    shutil.copytree(player, out, ignore=shutil.ignore_patterns("*.map", "*.symbols"))
    shutil.copy(HERE / "index.html", out / "index.html")
    bundle(out / "keyquill.jsdos", (build / "dos" / "keyquill.img").read_bytes(),
           (build / "dos" / "RECORD.COM").read_bytes())
    print(f"{out}: page, player and keyquill.jsdos")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
