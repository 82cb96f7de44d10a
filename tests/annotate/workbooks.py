#!/usr/bin/python3
"""Makes the workbooks the annotation tests start from, and reads workbooks
and tables back with readers that share nothing with the writer (openpyxl,
Python's csv module), one fact a line, texts as the hex of their UTF-8.
Usage: workbooks.py register|bomb|nosheet|edit|bare|dump|styles|csv ..."""
import csv
import datetime
import io
import sys
import zipfile


def hexed(value):
    return str(value).encode("utf-8").hex()


def make_register(path):
    """A register as people keep it: a title row above the header, merged
    cells, widths, styles, a formula, numbers, dates, an empty row in the
    middle and a second sheet."""
    import openpyxl
    from openpyxl.styles import Border, Font, PatternFill, Side

    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "外来文件清单"
    sheet["A1"] = "外来文件清单（2024）"
    sheet.merge_cells("A1:E1")
    # Its own 说明 column shares a title with a result column.
    sheet.append(["序号", "标准编号", "名称", "部门", "说明"])
    sheet.append([1, "GB/T50001-2010", "房屋建筑制图统一标准", "设计部", None])
    sheet.append([2, "GB 50016-2014", "建筑设计防火规范", "设计部", datetime.date(2024, 3, 1)])
    sheet.append([3, "JGJ/T 97-2011", "工程抹灰工程施工规程", "工程部", 12.5])
    # Row 6 stays empty; row 7 goes on.
    sheet["E4"].number_format = "yyyy/m/d"
    sheet["A7"] = 4
    sheet["B7"] = "GB/T 50378-2019"
    sheet["C7"] = "=B7&\"-\""
    sheet["D7"] = "质量部"
    for cell in sheet[2]:
        cell.font = Font(bold=True)
        cell.fill = PatternFill("solid", fgColor="FFFF00")
        cell.border = Border(bottom=Side(style="medium"))
    for cell in sheet[3]:
        cell.font = Font(italic=True)
    sheet.column_dimensions["B"].width = 22
    sheet.column_dimensions["C"].width = 36
    other = book.create_sheet("说明")
    other["A1"] = "每月核对一次"
    other.merge_cells("A3:B4")
    other.column_dimensions["A"].width = 40
    book.save(path)
    _as_excel_writes(path)


def _as_excel_writes(path, texts_only=False):
    """Rewrites the first sheet as Excel has it: texts in the shared strings,
    rows with spans, a row element without cells, and a <dimension> that
    claims less than the sheet uses; or only the first of these."""
    import re

    with zipfile.ZipFile(path) as src:
        items = [(item, src.read(item.filename)) for item in src.infolist()]
    strings = []

    def share(match):
        strings.append(match.group(2))
        return match.group(1) + b't="s"><v>%d</v>' % (len(strings) - 1)

    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for item, data in items:
            if item.filename == "xl/worksheets/sheet1.xml":
                data = re.sub(rb'(<c r="[A-Z]+\d+" (?:s="\d+" )?)t="inlineStr"><is><t>(.*?)</t></is>',
                              share, data)
                if texts_only:
                    out.writestr(item, data)
                    continue
                data = re.sub(rb'<row r="(\d+)">', rb'<row r="\1" spans="1:5">', data)
                data = data.replace(b"</sheetData>",
                                    b'<row r="9" ht="30" customHeight="1"/></sheetData>')
                data = re.sub(rb'<dimension ref="[^"]*"/>', b'<dimension ref="A1:C3"/>', data)
            elif item.filename == "[Content_Types].xml":
                data = data.replace(b"</Types>", b'<Override PartName="/xl/sharedStrings.xml" '
                                    b'ContentType="application/vnd.openxmlformats-officedocument.'
                                    b'spreadsheetml.sharedStrings+xml"/></Types>')
            elif item.filename == "xl/_rels/workbook.xml.rels":
                data = data.replace(b"</Relationships>", b'<Relationship Id="rIdStrings" '
                                    b'Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                                    b'relationships/sharedStrings" Target="sharedStrings.xml"/>'
                                    b"</Relationships>")
            out.writestr(item, data)
        out.writestr("xl/sharedStrings.xml",
                     b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                     + b"".join(b"<si><t>" + s + b"</t></si>" for s in strings) + b"</sst>")


def make_bomb(source, path):
    """`source` with its first sheet padded past any sane size, packed small."""
    with zipfile.ZipFile(source) as src, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for item in src.infolist():
            if item.filename != "xl/worksheets/sheet1.xml":
                out.writestr(item, src.read(item.filename))
                continue
            with out.open(item.filename, "w", force_zip64=True) as part:
                part.write(b'<?xml version="1.0"?><worksheet><sheetData>')
                blank = b" " * (1 << 20)
                for _ in range(300):
                    part.write(blank)
                part.write(b"</sheetData></worksheet>")


def make_without_sheets(source, path):
    """`source` with the sheets gone from its workbook part."""
    import re

    with zipfile.ZipFile(source) as src, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "xl/workbook.xml":
                data = re.sub(rb"<sheets>.*</sheets>", b"<sheets/>", data)
            out.writestr(item, data)


def edit(source, path):
    """`source` as a user leaves it after a month in Excel: saved again (every
    text now in the shared strings), a note of their own right of the result
    columns, a value typed into a result column, a cell of theirs changed."""
    import openpyxl

    book = openpyxl.load_workbook(source)
    sheet = book.worksheets[0]
    sheet["M3"] = "用户备注"
    sheet["F4"] = "手填"
    sheet["D3"] = "质量部"
    book.save(path)
    _as_excel_writes(path, texts_only=True)


def make_bare(path, styles=None):
    """A workbook as small as a writer may make it: no styles part (or, with
    `styles` "nofills", one without the fills list), no shared strings, one
    sheet with a header and two rows."""
    main = b'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel = b"http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        out.writestr("[Content_Types].xml",
                     b'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats'
                     b'.org/package/2006/content-types"><Default Extension="rels" ContentType="application/'
                     b'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
                     b'ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType='
                     b'"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                     b'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.'
                     b'openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>')
        out.writestr("_rels/.rels",
                     b'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                     b'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="'
                     + rel + b'/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        out.writestr("xl/workbook.xml",
                     b'<?xml version="1.0" encoding="UTF-8"?><workbook ' + main + b' xmlns:r="' + rel
                     + b'"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
        out.writestr("xl/_rels/workbook.xml.rels",
                     b'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                     b'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="'
                     + rel + b'/worksheet" Target="worksheets/sheet1.xml"/>'
                     + (b'<Relationship Id="rId2" Type="' + rel + b'/styles" Target="styles.xml"/>'
                        if styles else b"") + b'</Relationships>')
        out.writestr("xl/worksheets/sheet1.xml",
                     b'<?xml version="1.0" encoding="UTF-8"?><worksheet ' + main + b'><sheetData>'
                     b'<row r="1"><c r="A1" t="inlineStr"><is><t>no</t></is></c></row>'
                     b'<row r="2"><c r="A2" t="inlineStr"><is><t>GB 1</t></is></c></row>'
                     b'<row r="3"><c r="A3" t="inlineStr"><is><t>GB 2</t></is></c></row>'
                     b'</sheetData></worksheet>')
        if styles == "nofills":
            out.writestr("xl/styles.xml", b'<styleSheet ' + main + b'><cellXfs count="1"><xf numFmtId="0"/>'
                         b'</cellXfs></styleSheet>')


def styles(path):
    """Each list in the styles part: its count attribute and its children."""
    import xml.etree.ElementTree as ET

    main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    with zipfile.ZipFile(path) as archive:
        root = ET.fromstring(archive.read("xl/styles.xml"))
        types = archive.read("[Content_Types].xml").decode("utf-8")
        print("typed", "-", int("/xl/styles.xml" in types))
    for child in root:
        name = child.tag.replace(main, "")
        if "count" in child.attrib:
            print("count", name, child.attrib["count"] + "/" + str(len(child)))


def dump(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        name = hexed(sheet.title)
        print("sheet", name, "-")
        for row in sheet.iter_rows():
            for cell in row:
                at = name + "!" + cell.coordinate
                if cell.value is not None:
                    print("value", at, type(cell.value).__name__ + ":" + hexed(cell.value))
                if cell.font is not None and cell.font.b:
                    print("bold", at, 1)
                if cell.font is not None and cell.font.i:
                    print("italic", at, 1)
                if cell.border is not None and cell.border.bottom.style:
                    print("border", at, cell.border.bottom.style)
                if cell.number_format != "General":
                    print("format", at, hexed(cell.number_format))
                if cell.fill is not None and cell.fill.fill_type:
                    print("fill", at, cell.fill.fill_type + ":" + str(cell.fill.fgColor.rgb))
        for merged in sheet.merged_cells.ranges:
            print("merged", name + "!" + str(merged), 1)
        for letter, dimension in sheet.column_dimensions.items():
            if dimension.width:
                print("width", name + "!" + letter, dimension.width)
    import re

    with zipfile.ZipFile(path) as archive:
        first = archive.read("xl/worksheets/sheet1.xml").decode("utf-8")
        dimension = re.search(r'<dimension ref="([^"]*)"', first)
        print("dimension", "-", dimension.group(1) if dimension else "none")
        print("shared", "-", int("xl/sharedStrings.xml" in archive.namelist()))
        print("last", "-", hexed(archive.infolist()[-1].filename))
        # Every entry but the first sheet is copied as it was packed.
        for item in archive.infolist():
            if item.filename != "xl/worksheets/sheet1.xml":
                print("entry", hexed(item.filename),
                      "%08x:%d:%d" % (item.CRC, item.compress_type, item.compress_size))


def read_csv(path, encoding, delimiter):
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode(encoding)
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter, strict=True))
    print("records", "-", len(rows))
    for r, row in enumerate(rows):
        print("fields", r + 1, len(row))
        for c, value in enumerate(row):
            print("field", "%d,%d" % (r + 1, c + 1), hexed(value))


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    {"register": make_register, "bomb": make_bomb, "nosheet": make_without_sheets,
     "edit": edit, "bare": make_bare, "dump": dump, "styles": styles, "csv": read_csv}[command](*args)
