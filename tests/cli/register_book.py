#!/usr/bin/python3
"""A user's register as a workbook, and any workbook read back as JSON.

register_book.py make OUT   writes the register the command-line tests hand in
register_book.py covered OUT  the register behind a cover sheet, a second register sheet after it
register_book.py awkward KIND OUT  writes a register the write-back cannot take
register_book.py printed OUT  a register set up to print: a filter on its header, one page wide
register_book.py older OUT    the register as an older workbook (.xls), with a number and a date
register_book.py dump FILE  prints one fact a line, tab-separated, values as text:
                            "sheet NAME", "merged NAME!RANGE", "cell NAME!COORD VALUE"
"""
import sys


def make(out):
    import openpyxl

    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "外来文件清单"
    sheet["A1"] = "外来文件清单（2024年）"
    sheet.merge_cells("A1:D1")
    sheet.append(["序号", "标准号", "名称", "备注"])
    sheet.append([1, "GB/T50001-2010", "房屋建筑制图统一标准", "设计用"])
    sheet.append([2, "GB/T 50104-2010；GB50045-1995", "建筑制图标准；高层民用建筑设计防火规范", None])
    sheet.append([3, "见附件", None, "无编号"])
    sheet.append([4, "GB/T50001-2017", "房屋建筑制图统一标准", 3.5])
    sheet.merge_cells("D3:D4")
    other = book.create_sheet("说明")
    other["A1"] = "本表由资料室维护"
    other["B2"] = 42
    book.save(out)


def covered(out):
    import openpyxl

    book = openpyxl.Workbook()
    cover = book.active
    cover.title = "封面"
    cover["A1"] = "外来文件清单"
    cover["A2"] = "本清单依据 GB/T 19001-2016 编制"
    for title, numbers in (("国家标准", ["GB/T50001-2010", "GB50045-1995"]),
                           ("行业标准", ["JGJ 130-2011"])):
        sheet = book.create_sheet(title)
        sheet.append(["序号", "标准编号"])
        for i, number in enumerate(numbers, 1):
            sheet.append([i, number])
    book.save(out)


def awkward(kind, out):
    """A register the write-back cannot take: "unordered", its rows out of order, or
    "full", a cell in the last column XFD."""
    import openpyxl
    import re
    import zipfile

    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(["标准编号"])
    sheet.append(["GB/T50001-2010"])
    sheet.append(["GB 50016-2014"])
    if kind == "full":
        sheet["XFD1"] = "末列"
    book.save(out)
    if kind != "unordered":
        return
    with zipfile.ZipFile(out) as src:
        items = [(item, src.read(item.filename)) for item in src.infolist()]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for item, data in items:
            if item.filename == "xl/worksheets/sheet1.xml":
                data = re.sub(rb'(<row r="2".*?</row>)(<row r="3".*?</row>)', rb"\2\1", data)
            dst.writestr(item, data)


def printed(out):
    """A register its keeper filters and prints: a title over the header, a
    filter on the header row, a print area and one page wide, upright A4."""
    import openpyxl

    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "外来文件清单"
    sheet["A1"] = "外来文件清单（2024年）"
    sheet.merge_cells("A1:E1")
    sheet.append(["序号", "标准编号", "标准名称", "实施日期", "备注"])
    rows = [("GB/T50001-2010", "房屋建筑制图统一标准"), ("GB 50016-2014", "建筑设计防火规范"),
            ("GB50045-1995", "高层民用建筑设计防火规范"), ("GB/T 50104-2010", "建筑制图标准")]
    for i, (number, title) in enumerate(rows, 1):
        sheet.append([i, number, title, "2011-03-01", "设计用"])
    for column, width in zip("ABCDE", (6, 18, 30, 12, 10)):
        sheet.column_dimensions[column].width = width
    sheet.auto_filter.ref = "A2:E6"
    sheet.print_area = "A1:E6"
    sheet.print_title_rows = "1:2"
    sheet.page_setup.orientation = "portrait"
    sheet.page_setup.paperSize = sheet.PAPERSIZE_A4
    sheet.page_setup.fitToWidth = 1
    sheet.page_setup.fitToHeight = 0
    sheet.sheet_properties.pageSetUpPr.fitToPage = True
    book.save(out)


def older(out):
    """The register kept in Excel 97-2003's format: a register sheet whose
    cells hold text, a number and a date, and a note sheet."""
    import datetime
    import xlwt

    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("国家标准")
    for column, title in enumerate(["序号", "标准编号", "收录日期"]):
        sheet.write(0, column, title)
    dated = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    for row, number in enumerate(["GB/T50001-2010", "GB 50016-2014"], 1):
        sheet.write(row, 0, row)
        sheet.write(row, 1, number)
        sheet.write(row, 2, datetime.date(2024, 3, row), dated)
    sheet.write(3, 1, "见附件")
    sheet.write(3, 3, 2.5)
    book.add_sheet("说明").write(0, 0, "本表由资料室维护")
    book.save(out)


def dump(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        print("sheet\t" + sheet.title)
        for merged in sorted(str(r) for r in sheet.merged_cells.ranges):
            print("merged\t%s!%s" % (sheet.title, merged))
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None:
                    print("cell\t%s!%s\t%s" % (sheet.title, cell.coordinate, cell.value))


if __name__ == "__main__":
    {"make": make, "covered": covered, "dump": dump, "awkward": awkward, "printed": printed,
     "older": older}[sys.argv[1]](*sys.argv[2:])
