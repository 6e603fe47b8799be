"""The demo: what a user sees when the package runs on a real DOS."""
import dosbox_run as db

TAIL = " 5=3B00 5=1E61 1 0 0"
result = db.run([db.Command("KEYTEST" + TAIL)], files=[("KEYTEST.COM", db.image("KEYTEST.COM"))])
print("C:\\>KEYTEST" + TAIL)
print((result.outputs[0] or b"(no output)\r\n").decode("ascii", "replace").replace("\r\n", "\n"), end="")
print(f"ERRORLEVEL {result.levels[0]}")
