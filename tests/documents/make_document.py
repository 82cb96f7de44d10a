#!/usr/bin/python3
"""Writes a test document from a JSON description read on stdin.

make_document.py pdf OUT   {"pages": [["line", ...], ...], "password": "..."}
make_document.py docx OUT  {"blocks": [{"p": "text", "bookmark": "ID"} | {"table": [["cell", ...], ...]}, ...],
                            "external": {"TYPE": "TARGET"}, "header": "text", "footer": "text"}
                           (a bookmark with that w:id around the paragraph's text; a relationship
                           of that type to a target outside the package; the page header's and
                           footer's text)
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
    from docx.oxml import OxmlElement
    from docx.oxml.ns import qn

    document = docx.Document()
    for block in spec["blocks"]:
        if "p" in block:
            paragraph = document.add_paragraph(block["p"])
            if "bookmark" in block:
                start, end = OxmlElement("w:bookmarkStart"), OxmlElement("w:bookmarkEnd")
                start.set(qn("w:id"), block["bookmark"])
                start.set(qn("w:name"), "mark")
                end.set(qn("w:id"), block["bookmark"])
                paragraph._p.insert(0, start)
                paragraph._p.append(end)
        else:
            rows = block["table"]
            table = document.add_table(rows=len(rows), cols=max(len(r) for r in rows))
            for r, row in enumerate(rows):
                for k, cell in enumerate(row):
                    table.cell(r, k).text = cell
    section = document.sections[0]
    if "header" in spec:
        section.header.paragraphs[0].text = spec["header"]
    if "footer" in spec:
        section.footer.paragraphs[0].text = spec["footer"]
    for kind, target in spec.get("external", {}).items():
        document.part.relate_to(target, kind, is_external=True)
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
