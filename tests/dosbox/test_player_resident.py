"""MACRO.COM in resident mode on a real DOS: later commands still receive
macros, a second copy is refused, and MEM shows the resident footprint."""
import re
import sys
import dosbox_run as db
import player_scenarios as ps

ON_OFF = ps.data_file(options=1, macros=[(ps.F1, ps.DIR)])
commands = [
    db.Command("MEM"),
    db.Command("MACRO F1 /D", capture=False),
    db.Command("MEM"),
    db.Command("KEYTEST 5=3B00 0 0 0 0 5=1E61 0"),
    db.Command("MACRO F1.KEY /DOSRESIDENT"),
    db.Command("MACRO F1 KEYTEST.COM 0"),
    db.Command("MACRO OFF /D"),
    db.Command("KEYTEST 5=3B00 0"),
]
result = db.run(commands, files=ps.player_files(("F1.KEY", ps.F1_DIR), ("OFF.KEY", ON_OFF)))
problems = [] if result.finished else ["DOSBox did not finish the batch"]


def free_kb(output):
    m = re.search(rb"(\d+) Kb free conventional memory", output or b"")
    return int(m.group(1)) if m else None


before, after = free_kb(result.outputs[0]), free_kb(result.outputs[2])
# kept part plus a one-paragraph data block, in MEM's whole kilobytes
footprint = (int(db.DOS.joinpath("MACRO.COM.map").read_text().split("shrink_paragraphs = ")[0]
                 .split()[-1], 16) + 1 + 1) * 16
if before is None or after is None or not (footprint // 1024 <= before - after <= footprint // 1024 + 2):
    problems.append(f"MEM: {before} KB free before, {after} KB after; footprint {footprint} bytes")
else:
    print(f"resident footprint: {footprint} bytes; MEM {before} -> {after} KB")

lines = ps.keytest_lines(result.outputs[3])
if [l[:10] for l in lines] != ["05 AX=0500", "00 AX=2064", "00 AX=1769", "00 AX=1372", "00 AX=1C0D",
                               "05 AX=0500", "00 AX=1E61"]:
    problems.append(f"resident macro not played: {lines}")
if result.levels[1] != 2:
    problems.append(f"MACRO F1 /D: exit code {result.levels[1]}, expected 2")
refused = ps.BANNER + b"Keyquill already installed.\r\n\r\n"
for i, level in ((4, 130), (5, 128)):
    if result.outputs[i] != refused or result.levels[i] != level:
        problems.append(f"{commands[i].line}: {result.outputs[i]!r} exit {result.levels[i]}")
# {BREAK}={OFF} in resident mode is tested too, and refused as well
if b"Keyquill already installed." not in (result.outputs[6] or b"") or result.levels[6] != 131:
    problems.append(f"MACRO OFF /D: {result.outputs[6]!r} exit {result.levels[6]}")
if [l[:10] for l in ps.keytest_lines(result.outputs[7])] != ["05 AX=0500", "00 AX=2064"]:
    problems.append(f"after the refusals: {result.outputs[7]!r}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
