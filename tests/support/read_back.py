#!/usr/bin/python3
"""Reads an exported file back with readers that share nothing with the
writers (openpyxl, Python's csv and json modules) and prints what it holds,
one fact a line: "KIND KEY VALUE", texts as the hex of their UTF-8 so that any
character survives the trip. Usage: read_back.py xlsx|links|csv|json FILE"""
import csv
import io
import json
import re
import sys
import zipfile


def hexed(value):
    return value.encode("utf-8").hex()


def read_xlsx(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    print("sheets -", len(book.worksheets))
    sheet = book.worksheets[0]
    print("freeze -", sheet.freeze_panes)
    print("filter -", sheet.auto_filter.ref)
    for row in sheet.iter_rows():
        for cell in row:
            at = cell.coordinate
            if cell.value is not None:
                kind = {"s": "text", "n": "number", "f": "formula"}.get(cell.data_type, "other")
                value = hexed(cell.value) if isinstance(cell.value, str) else repr(cell.value)
                print(kind, at, value)
            if cell.font is not None and cell.font.b:
                print("bold", at, 1)
            if cell.fill is not None and cell.fill.fill_type:
                print("fill", at, cell.fill.fill_type + ":" + str(cell.fill.fgColor.rgb))
            if cell.hyperlink is not None:
                print("link", at, hexed(cell.hyperlink.target or ""))
    for letter, dimension in sheet.column_dimensions.items():
        print("width", letter, dimension.width)


def read_links(path):
    # For sheets too long to load whole: the raw sheet, its links counted.
    with zipfile.ZipFile(path) as archive:
        sheet = archive.read("xl/worksheets/sheet1.xml").decode("utf-8")
    print("links -", len(re.findall(r"<hyperlink ", sheet)))
    last = re.findall(r'<c r="J(\d+)"[^>]*>(?:<is>)?<t[^>]*>([^<]*)</t>', sheet)[-1]
    print("last", "J" + last[0], hexed(last[1]))


def read_csv(path):
    with open(path, "rb") as f:
        data = f.read()
    bom = b"\xef\xbb\xbf"
    print("bom -", int(data.startswith(bom)))
    text = data[len(bom):].decode("utf-8") if data.startswith(bom) else data.decode("utf-8")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    # Written again by Python with RFC 4180's minimal quoting and CR LF: the
    # same text means the same quoting and line ends.
    again = io.StringIO(newline="")
    csv.writer(again, lineterminator="\r\n").writerows(rows)
    print("canonical -", int(again.getvalue() == text))
    print("records -", len(rows))
    for r, row in enumerate(rows):
        print("fields", r, len(row))
        for c, value in enumerate(row):
            print("text", "%d,%d" % (r, c), hexed(value))


def read_json(path):
    with open(path, "rb") as f:
        value = json.loads(f.read().decode("utf-8"))
    print("rows -", len(value))
    for i, item in enumerate(value):
        print("keys", i, ",".join(item.keys()))
        for key, v in item.items():
            at = "%d.%s" % (i, key)
            if isinstance(v, str):
                print("text", at, hexed(v))
            elif isinstance(v, int) and not isinstance(v, bool):
                print("int", at, v)
            else:
                print("other", at, repr(v))


if __name__ == "__main__":
    {"xlsx": read_xlsx, "links": read_links, "csv": read_csv, "json": read_json}[sys.argv[1]](
        sys.argv[2])
