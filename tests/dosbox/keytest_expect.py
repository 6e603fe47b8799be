"""What KEYTEST.COM prints for the raw round trip, on any PC without a
player; shared by the DOSBox test and the emulated PC's test."""

# Store F1 and a, check twice, read both, then the other functions.
ROUNDTRIP_TAIL = " 5=3B00 5=1E61 1 1 0 0 5=2064 11 10 2"

EXPECTED_PREFIXES = [
    "05 AX=",          # store: AL = 0 on success
    "05 AX=",
    "01 AX=3B00 ZF=0",
    "01 AX=3B00 ZF=0",
    "00 AX=3B00",
    "00 AX=1E61",
    "05 AX=",
    "11 AX=2064 ZF=0",
    "10 AX=2064",
    "02 AX=",
]


def check_roundtrip(output):
    """Problems found in KEYTEST's output for ROUNDTRIP_TAIL (empty if none)."""
    if output is None:
        return ["no output"]
    lines = output.decode("ascii", "replace").split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    problems = []
    if len(lines) != len(EXPECTED_PREFIXES):
        problems.append(f"{len(lines)} lines, expected {len(EXPECTED_PREFIXES)}: {lines}")
    for got, want in zip(lines, EXPECTED_PREFIXES):
        if not got.startswith(want):
            problems.append(f"{got!r} does not start with {want!r}")
        if not got.endswith(" KEPT"):
            problems.append(f"registers changed: {got!r}")
        if got.startswith("05") and got[8:10] != "00":
            problems.append(f"store failed: {got!r}")
    return problems
