"""Prints the size figures of the DOS images next to the original
distribution's, and the layout symbols the linker maps record."""
import pathlib
import re
import sys

ORIGINAL = {"MACRO.COM": 2225, "COMPILER.COM": 7073, "KEYQUILL.EXE": 80768, "KEYTEST.COM": None}
# Linker symbols worth showing, when an image's map defines them.
SYMBOLS = ("kept_part_end", "kept_paragraphs", "filter_stretch_start", "filter_stretch_end", "filter_stretch_length",
           "installer_segment_size", "kept_image_end", "block_end", "record_paragraphs", "early_end")

dos = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/dos")
for image in sorted(dos.glob("*.*")):
    if image.suffix.upper() not in (".COM", ".EXE", ".DOC", ".BAT", ".IMG"):
        continue
    original = ORIGINAL.get(image.name.upper())
    line = f"{image.name:14} {image.stat().st_size:7,} bytes"
    if original:
        line += f"   (original {original:,})"
    print(line)
    mapfile = image.with_name(image.name + ".map")
    if mapfile.exists():
        text = mapfile.read_text(errors="replace")
        for sym in SYMBOLS:
            m = re.search(r"0x([0-9a-f]+)\s+" + sym + r"\b", text)
            if m:
                print(f"    {sym:24} {int(m.group(1), 16):#06x} = {int(m.group(1), 16):,}")
        # The installer segment routine by routine, and its texts and file records.
        if image.name.upper() == "KEYQUILL.EXE":
            sections = re.findall(r"^ (\.entry|\.text\.\w+|\.rodata\.\w+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", text, re.M)
            texts = 0
            for name, size in sections:
                if name.startswith(".rodata.") and name != ".rodata.file_records":
                    texts += int(size, 16)
                else:
                    print(f"    installer {name:26} {int(size, 16):5,} bytes")
            print(f"    installer {'texts':26} {texts:5,} bytes")
        # COMPILER.COM stage by stage (one .S file each), its tables, and its texts.
        if image.name.upper() == "COMPILER.COM":
            sections = re.findall(r"^ (\.text\.\w+|\.rodata\w*\.\w+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", text, re.M)
            texts = 0
            for name, size in sections:
                if ".rodata.text_" in name or name.endswith("_extension"):
                    texts += int(size, 16)
                else:
                    print(f"    compiler {name:37} {int(size, 16):5,} bytes")
            print(f"    compiler {'texts':37} {texts:5,} bytes")
        # RECORD.COM part by part: the kept code (one .S file a section),
        # its tables and texts, and the start-up under the key buffer.
        if image.name.upper() == "RECORD.COM":
            sections = re.findall(r"^ (\.text\.\w+|\.rodata\.\w+|\.early\.\w+\.\w+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)",
                                  text, re.M)
            texts = early = 0
            for name, size in sections:
                if name.startswith(".early."):
                    early += int(size, 16)
                elif ".rodata.text_" in name or ".rodata.piece_" in name or ".rodata.name_" in name:
                    texts += int(size, 16)
                else:
                    print(f"    recorder {name:37} {int(size, 16):5,} bytes")
            print(f"    recorder {'texts':37} {texts:5,} bytes")
            print(f"    recorder {'start-up (under the buffer)':37} {early:5,} bytes")
