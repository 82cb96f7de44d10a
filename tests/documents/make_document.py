#!/usr/bin/python3
"""Writes a test document from a JSON description read on stdin.

make_document.py pdf OUT   {"pages": [["line", ...], ...], "password": "..."}
make_document.py docx OUT  {"blocks": [{"p": "text"} | {"table": [["cell", ...], ...]}, ...]}
make_document.py zip OUT   {"entries": [{"name": "...", "prefix": "...", "text": "...", "repeat": N,
                                         "suffix": "..."}]}
                           (each entry's prefix, its text N times over and its suffix,
                           streamed, deflated)
"""
import json
import sys


def write_pdf(spec, out):
    from reportlab.pdfbase import pdfmetrics
    from reportlab.pdfbase.cidfonts import UnicodeCIDFont
    from reportlab.pdfgen import canvas

    # A CJK font built into reportlab, so no font file is needed.
    pdfmetrics.registerFont(UnicodeCIDFont("STSong-Light"))
    options = {}
    if spec.get("password"):
        options["encrypt"] = spec["password"]
    c = canvas.Canvas(out, **options)
    for lines in spec["pages"]:
        c.setFont("STSong-Light", 10)
        y = 800
        for line in lines:
            c.drawString(50, y, line)
            y -= 18
        c.showPage()
    c.save()


def write_docx(spec, out):
    import docx

    document = docx.Document()
    for block in spec["blocks"]:
        if "p" in block:
            document.add_paragraph(block["p"])
        else:
            rows = block["table"]
            table = document.add_table(rows=len(rows), cols=max(len(r) for r in rows))
            for r, row in enumerate(rows):
                for k, cell in enumerate(row):
                    table.cell(r, k).text = cell
    document.save(out)


def write_zip(spec, out):
    import zipfile

    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for entry in spec["entries"]:
            data = entry.get("text", "").encode("utf-8")
            with z.open(entry["name"], "w", force_zip64=True) as f:
                f.write(entry.get("prefix", "").encode("utf-8"))
                # Written a megabyte at a time: a bomb's repeats run to millions.
                left = entry.get("repeat", 1)
                per_block = max(1, (1 << 20) // max(1, len(data)))
                while left > 0:
                    f.write(data * min(left, per_block))
                    left -= per_block
                f.write(entry.get("suffix", "").encode("utf-8"))


def main():
    kind, out = sys.argv[1], sys.argv[2]
    spec = json.load(sys.stdin)
    {"pdf": write_pdf, "docx": write_docx, "zip": write_zip}[kind](spec, out)


if __name__ == "__main__":
    main()
