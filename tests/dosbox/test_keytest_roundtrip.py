"""KEYTEST.COM on a real DOS with no player: stored keys come back in order,
a check reports without removing, and every register but AX survives."""
import sys
import dosbox_run as db
from keytest_expect import ROUNDTRIP_TAIL, check_roundtrip

result = db.run([db.Command("KEYTEST" + ROUNDTRIP_TAIL)], files=[("KEYTEST.COM", db.image("KEYTEST.COM"))])
assert result.finished, "DOSBox did not finish the batch"
assert result.levels == [0], result.levels
problems = check_roundtrip(result.outputs[0])
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
