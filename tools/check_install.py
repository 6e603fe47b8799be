"""cmake --install into an empty prefix: the two programs run from there,
the man page renders with man -l without warnings, and the DOS package
under share/keyquill is the build's, byte for byte.

usage: check_install.py CMAKE BUILD_DIR"""
import os
import pathlib
import subprocess
import sys
import tempfile

DOS_FILES = ["MACRO.COM", "COMPILER.COM", "KEYQUILL.DOC", "PRINTDOC.BAT", "KEYQUILL.EXE", "keyquill.img"]
DOS_FILES += ["RECORD.COM", "RECORD.DOC"]  # beside the package


def main():
    cmake, build = sys.argv[1], pathlib.Path(sys.argv[2])
    problems = []
    with tempfile.TemporaryDirectory(prefix="kq-install-") as tmp:
        prefix = pathlib.Path(tmp) / "prefix"
        run = subprocess.run([cmake, "--install", str(build), "--prefix", str(prefix)],
                             capture_output=True, text=True, timeout=60)
        if run.returncode != 0:
            print("cmake --install failed:\n" + run.stdout + run.stderr)
            return 1
        for program in ("keyquill", "keyquill-compiler"):
            path = prefix / "bin" / program
            if not os.access(path, os.X_OK):
                problems.append(f"bin/{program} is missing or not executable")
                continue
            version = subprocess.run([path, "--version"], capture_output=True, text=True, timeout=30)
            if version.returncode != 0 or "1.00" not in version.stdout:
                problems.append(f"bin/{program} --version: {version.returncode} {version.stdout!r}")
        for name in DOS_FILES:
            installed = prefix / "share" / "keyquill" / name
            if not installed.exists():
                problems.append(f"share/keyquill/{name} is missing")
            elif installed.read_bytes() != (build / "dos" / name).read_bytes():
                problems.append(f"share/keyquill/{name} differs from build/dos/{name}")
        for page in ("keyquill.1", "keyquill-compiler.1"):
            path = prefix / "share" / "man" / "man1" / page
            if not path.exists():
                problems.append(f"share/man/man1/{page} is missing")
                continue
            man = subprocess.run(["man", "--warnings", "-l", str(path)], capture_output=True, text=True,
                                 cwd=path.parent.parent, env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING=""),
                                 timeout=30)
            for expected in ("KEYQUILL(1)", "decompile DATA [-o SOURCE]", "EXIT STATUS", "EXAMPLE"):
                if expected not in man.stdout:
                    problems.append(f"man -l {page}: no {expected!r}")
            if man.returncode != 0 or man.stderr:
                problems.append(f"man -l {page}: exit {man.returncode}, {man.stderr!r}")
        # The installed compiler makes the same data file as the build's.
        work = pathlib.Path(tmp) / "work"
        work.mkdir()
        (work / "ONE.SRC").write_bytes(b"{BREAK}={ON}{KEY}={F1}{START}a{STOP}")
        subprocess.run([prefix / "bin" / "keyquill", "compile", "ONE", "ONE"], cwd=work,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        if not (work / "ONE.KEY").exists() or (work / "ONE.KEY").read_bytes() != bytes.fromhex("00FFFF003B611E0000"):
            problems.append("the installed keyquill did not compile ONE.SRC to its 9 bytes")
    for p in problems:
        print(p)
    print(f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
