"""Runs a scenario in headless DOSBox and collects what it left behind.

A scenario: files for drive C:, optionally a floppy image as A:, and a list
of commands. Each command may take its standard input from a file (which
must end with CR: DOSBox hangs on input that runs out without one) and has
its standard output redirected to a file. The ERRORLEVEL after each command
is recorded by a generated IF ERRORLEVEL ladder, since DOSBox's shell has no
%ERRORLEVEL%. The run is killed after a time limit, so it never hangs.
"""
import dataclasses
import os
import pathlib
import shutil
import subprocess
import tempfile

BUILD = pathlib.Path(os.environ.get("KEYQUILL_BUILD", pathlib.Path(__file__).resolve().parents[2] / "build"))
DOS = BUILD / "dos"


@dataclasses.dataclass
class Command:
    line: str                   # as typed at the DOS prompt
    input: bytes | None = None  # redirected standard input
    capture: bool = True        # redirect standard output to a file


@dataclasses.dataclass
class Result:
    outputs: list     # bytes printed by each command (None when not captured)
    levels: list      # ERRORLEVEL after each command (None when not recorded)
    drive_c: pathlib.Path
    floppy: pathlib.Path | None
    finished: bool    # the batch ran to its end


def make_floppy(path, kilobytes=360, files=()):
    """A blank FAT floppy image, optionally holding files (name, bytes)."""
    subprocess.run(["mkfs.fat", "-C", str(path), str(kilobytes)], check=True, capture_output=True)
    for name, data in files:
        src = path.parent / ("_" + name)
        src.write_bytes(data)
        subprocess.run(["mcopy", "-i", str(path), str(src), "::" + name], check=True, capture_output=True)
        src.unlink()


def floppy_files(path):
    """{NAME: bytes} of the floppy image's root directory, read with mtools."""
    listing = subprocess.run(["mdir", "-b", "-i", str(path), "::"], capture_output=True, text=True)
    files = {}
    with tempfile.TemporaryDirectory() as tmp:
        for line in listing.stdout.split():
            name = line.split("/")[-1]
            if not name:
                continue
            out = pathlib.Path(tmp) / name
            subprocess.run(["mcopy", "-n", "-i", str(path), "::" + name, str(out)], check=True, capture_output=True)
            files[name.upper()] = out.read_bytes()
    return files


def _ladder(index):
    # Exactly one of these lines fires: level >= n and not level >= n + 1.
    # DOSBox's shell opens a redirection even when the IF does not fire, so
    # the ladder sets a variable and one ECHO writes it.
    lines = ["SET EL=", "IF ERRORLEVEL 255 SET EL=255"]
    for n in range(254, -1, -1):
        lines.append(f"IF ERRORLEVEL {n} IF NOT ERRORLEVEL {n + 1} SET EL={n}")
    lines.append(f"ECHO %EL% >EL{index}.TXT")
    return lines


def run(commands, files=(), floppy=None, machine="svga_s3", timeout=60, workdir=None, record_levels=True):
    """Runs the commands in order from C:\\ and returns a Result.

    files: (name, bytes) pairs placed on C:. floppy: path of an image to
    mount as A: (it is used in place, so the caller can read it back).
    """
    scratch = pathlib.Path(workdir or tempfile.mkdtemp(prefix="kq-dosbox-"))
    drive = scratch / "c"
    if drive.exists():
        shutil.rmtree(drive)
    drive.mkdir(parents=True)
    for name, data in files:
        (drive / name).write_bytes(data)

    batch = ["@ECHO OFF"]
    for i, cmd in enumerate(commands):
        line = cmd.line
        if cmd.input is not None:
            assert cmd.input.endswith(b"\r"), "redirected input must end with CR"
            (drive / f"IN{i}.TXT").write_bytes(cmd.input)
            line += f" <IN{i}.TXT"
        if cmd.capture:
            line += f" >OUT{i}.TXT"
        batch.append(line)
        if record_levels:
            batch += _ladder(i)
    batch.append("ECHO done >FINISHED.TXT")
    (drive / "RUN.BAT").write_bytes(("\r\n".join(batch) + "\r\n").encode("ascii"))

    autoexec = [f'mount c "{drive}"']
    if floppy is not None:
        autoexec.append(f'imgmount a "{floppy}" -t floppy')
    autoexec += ["c:", "call RUN.BAT", "exit"]
    conf = scratch / "dosbox.conf"
    conf.write_text("\n".join([
        "[sdl]", "fullscreen=false", "output=surface", "usescancodes=false",
        "[dosbox]", f"machine={machine}", "memsize=16",
        "[cpu]", "core=normal", "cycles=max",
        "[mixer]", "nosound=true",
        "[speaker]", "pcspeaker=false", "tandy=off", "disney=false",
        "[sblaster]", "sbtype=none",
        "[gus]", "gus=false",
        "[midi]", "mpu401=none", "mididevice=none",
        "[dos]", "xms=true", "ems=true", "umb=true", "keyboardlayout=none",
        "[serial]", "serial1=disabled", "serial2=disabled",
        "[autoexec]", *autoexec, ""]))

    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=str(scratch))
    subprocess.run(["timeout", "-s", "KILL", str(timeout), "dosbox", "-conf", str(conf), "-noconsole"],
                   env=env, cwd=scratch, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def read(name):
        for p in drive.iterdir():
            if p.name.upper() == name:
                return p.read_bytes()
        return None

    outputs = [read(f"OUT{i}.TXT") if c.capture else None for i, c in enumerate(commands)]
    levels = []
    for i in range(len(commands)):
        text = read(f"EL{i}.TXT") if record_levels else None
        levels.append(int(text.split()[0]) if text else None)
    return Result(outputs, levels, drive, floppy, read("FINISHED.TXT") is not None)


def image(name):
    """Bytes of a built DOS image."""
    return (DOS / name).read_bytes()
