"""Formats RECORD.DOC as KEYQUILL.DOC is laid out: pages of 64 lines, each
with the version heading, the page number at its foot and a form feed
after it; body lines indented by a TAB and a blank; CR LF line ends and a
closing Ctrl-Z. python3 make_record_doc.py TEXT OUT"""
import sys

PAGE_LINES = 64
HEADING = ["", "", "\t\t\tKeyquill; Version 1.00", "\t\t Freeware: copy it and share it freely", "", ""]
BODY_LINES = PAGE_LINES - len(HEADING) - 2


def indent(line):
    # a heading's centring TABs stay; text under one TAB gets its blank
    return "\t " + line[1:] if line.startswith("\t") and not line.startswith("\t\t") else line


def pages(body):
    at = 0
    while at < len(body):
        take = body[at:at + BODY_LINES]
        # a section's heading and underline do not end a page
        while len(take) == BODY_LINES and take[-1].strip() and at + len(take) < len(body) and set(body[at + len(take)].strip()) <= set("-="):
            take = take[:-2]
        yield take
        at += len(take)


def main(text, out):
    body = [indent(l.rstrip("\n")) for l in open(text, encoding="ascii")]
    lines = []
    for number, page in enumerate(pages(body), 1):
        lines += HEADING + page + [""] * (BODY_LINES - len(page)) + [f"\t\t\t\tPage {number}", "\f"]
    open(out, "wb").write(("\r\n".join(lines) + "\r\n\x1a").encode("ascii"))


if __name__ == "__main__":
    main(*sys.argv[1:3])
