"""The manual's sample sources compiled by the shipped COMPILER.COM on a real
DOS, as the manual shows it (COMPILER NAME NAME): no error, ERRORLEVEL 0,
and the line and macro counts the manual states."""
import sys
import dosbox_run as db

samples_dir = db.BUILD / "manual-samples"
samples = [line.split() for line in (samples_dir / "samples.txt").read_text().splitlines() if line.strip()]
files = [("COMPILER.COM", db.image("COMPILER.COM"))]
files += [(name, (samples_dir / name).read_bytes()) for name, _, _ in samples]
commands = [db.Command(f"COMPILER {name.split('.')[0]} {name.split('.')[0]}") for name, _, _ in samples]
result = db.run(commands, files=files)

problems = [] if samples else ["the manual shows no samples"]
if not result.finished:
    problems.append("DOSBox did not finish the batch")
for (name, lines, macros), out, level in zip(samples, result.outputs, result.levels):
    # Some empty lines of the compiler are a lone LF.
    shown = [line.rstrip("\r") for line in (out or b"").decode("latin-1").split("\n")]
    for expected in (f"{lines} source line(s) read.", f"{macros} macro(s) defined.",
                     "Compile complete. Exiting to DOS."):
        if expected not in shown:
            problems.append(f"{name}: no line {expected!r}")
    if level != 0:
        problems.append(f"{name}: ERRORLEVEL {level}")
    data = name.split(".")[0] + ".KEY"
    if not any(p.name.upper() == data for p in result.drive_c.iterdir()):
        problems.append(f"{name}: no {data} left")
for p in problems:
    print(p)
print(f"{len(samples)} samples, {len(problems)} problems")
sys.exit(1 if problems else 0)
