"""TYPE KEYQUILL.DOC on a real DOS shows the whole manual and stops at its
end-of-file byte: bytes placed after the 1Ah never reach the screen."""
import sys
import dosbox_run as db

manual = db.image("KEYQUILL.DOC")
after_end = b"\r\nTEXT AFTER THE END-OF-FILE BYTE\r\n"
result = db.run([db.Command("TYPE KEYQUILL.DOC")],
                files=[("KEYQUILL.DOC", manual + after_end)], record_levels=False)
problems = []
if not result.finished:
    problems.append("DOSBox did not finish the batch")
shown = result.outputs[0] or b""
if manual[-1:] != b"\x1a":
    problems.append("the manual does not end with 1Ah")
if shown != manual[:-1]:
    problems.append(f"TYPE showed {len(shown)} bytes, expected the {len(manual) - 1} before 1Ah")
    if b"TEXT AFTER" in shown:
        problems.append("TYPE went on past 1Ah")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
