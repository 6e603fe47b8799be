"""The resident player's memory as DOS counts it, on a real DOS: the
largest free block before and after MACRO ... /D shrinks by 2,192 bytes
(the kept part and the data block, each behind DOS's 16-byte block
header) plus the data file rounded up to 16 bytes, for two data file
sizes. MPROBE shrinks its own block first, so it measures the rest.

The data files are large enough that their block cannot fit a small hole
DOS has free lower down: there a tiny data block would cost the largest
block nothing."""
import sys
import dosbox_run as db
import player_scenarios as ps

KEPT_AND_HEADERS = 2192
problems = []
for keystrokes in (60, 500):
    data = ps.data_file(macros=[(ps.F1, [0x1E61] * keystrokes)])
    commands = [db.Command("MPROBE z100 m"), db.Command("MACRO DATA /D"), db.Command("MPROBE z100 m")]
    result = db.run(commands, files=ps.player_files(("DATA.KEY", data), ("MPROBE.COM", db.image("MPROBE.COM"))))
    if not result.finished:
        problems.append(f"{len(data)} bytes: DOSBox did not finish the batch")
        continue
    if result.levels[1] != 2:
        problems.append(f"{len(data)} bytes: MACRO DATA /D ended with {result.levels[1]}, expected 2")
    try:
        before, after = (int(o.split(b"m=")[1][:4], 16) for o in (result.outputs[0], result.outputs[2]))
    except (AttributeError, IndexError, ValueError):
        problems.append(f"{len(data)} bytes: MPROBE printed {result.outputs[0]!r}, {result.outputs[2]!r}")
        continue
    expected = KEPT_AND_HEADERS + (len(data) + 15) // 16 * 16
    taken = (before - after) * 16
    print(f"resident player with a {len(data):,}-byte data file: the largest free block "
          f"{before * 16:,} -> {after * 16:,} bytes, {taken:,} taken (documented {expected:,})")
    if taken != expected:
        problems.append(f"{len(data)} bytes: {taken} bytes taken, the manual says {expected}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
