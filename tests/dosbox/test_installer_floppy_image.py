"""keyquill.img, the floppy image the build makes for modern disk writers:
a 360 KB FAT diskette holding exactly the four files, in writing order,
with this build's bytes and the installer's fixed stamps to the second."""
import subprocess
import sys

import dosbox_run as db
import installer_expect as x

x.require_package()
image = db.DOS / "keyquill.img"
problems = []
if image.stat().st_size != 360 * 1024:
    problems.append(f"keyquill.img is {image.stat().st_size} bytes, not a 360 KB diskette")

expected = x.carried()
directory = x.root_directory(image)
if list(directory) != [name for name, _, _ in x.FILES]:
    problems.append(f"root directory holds {list(directory)}")
for name, time, date in x.FILES:
    size, got_time, got_date = directory.get(name, (None, None, None))
    if size != len(expected[name]):
        problems.append(f"{name}: {size} bytes, expected {len(expected[name])}")
    if (got_time, got_date) != (time, date):
        problems.append(f"{name}: stamp {got_time}/{got_date}, expected {time:04X}h/{date:04X}h")
if db.floppy_files(image) != expected:
    problems.append("the files' bytes differ from this build's")

# mtools shows the same dates and times to the minute.
listing = subprocess.run(["mdir", "-i", str(image), "::"], capture_output=True, text=True).stdout
for name, time, date in x.FILES:
    base, ext = name.split(".")
    line = (f"{base:8} {ext:3} {len(expected[name]):>9} "
            f"{1980 + (date >> 9)}-{date >> 5 & 15:02}-{date & 31:02}  {time >> 11:02}:{time >> 5 & 63:02}")
    if line not in listing:
        problems.append(f"mdir does not show {line!r}:\n{listing}")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
