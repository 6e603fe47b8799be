"""Compiles every sample source of the manual with the host compiler and
checks the counts the manual states for it: no errors, exit code 0, the
source lines and the macros the compiler reports, and a data file left.

usage: check_samples.py COMPILER SAMPLES_DIR (SAMPLES_DIR/samples.txt lists
each sample as: name, source lines, macros)."""
import pathlib
import shutil
import subprocess
import sys
import tempfile


def check(compiler, folder, name, lines, macros):
    problems = []
    with tempfile.TemporaryDirectory(prefix="kq-manual-") as tmp:
        work = pathlib.Path(tmp)
        shutil.copy(folder / name, work / name)
        # As the manual shows it: COMPILER NAME NAME, the extensions added.
        base = name.split(".")[0]
        data = base + ".KEY"
        run = subprocess.run([compiler, base, base], cwd=work, input=b"\r",
                             capture_output=True, timeout=30)
        out = run.stdout.decode("latin-1").replace("\r\n", "\n")
        if run.returncode != 0:
            problems.append(f"exit code {run.returncode}")
        for expected in (f"{lines} source line(s) read.", f"{macros} macro(s) defined.",
                         "Compile complete. Exiting to DOS."):
            if expected not in out.split("\n"):
                problems.append(f"no line {expected!r}")
        if "error(s) occurred" in out:
            problems.append("errors reported")
        if not (work / data).exists():
            problems.append("no data file")
        if problems:
            problems.append("compiler printed:\n" + out)
    return [f"{name}: {p}" for p in problems]


def main():
    compiler, folder = str(pathlib.Path(sys.argv[1]).resolve()), pathlib.Path(sys.argv[2])
    listing = (folder / "samples.txt").read_text().split("\n")
    samples = [line.split() for line in listing if line.strip()]
    if not samples:
        print("the manual shows no samples")
        return 1
    problems = []
    for name, lines, macros in samples:
        problems += check(compiler, folder, name, int(lines), int(macros))
    for p in problems:
        print(p)
    print(f"{len(samples)} samples, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
