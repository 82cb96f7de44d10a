#!/usr/bin/python3
# Peak memory of the list readers on their worst inputs: deep nesting, one
# huge field, one huge shared string, one 64 KiB string handed to many cells,
# 100,000 lines. Each file is read once in a process of its own by
# `list_bench --peak FILE`; the peak is that process's maximum resident size.
# Usage: reader_peaks.py LIST_BENCH [LIST_BENCH ...] (one column per binary).
import os, subprocess, sys, tempfile, zipfile

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
DOC = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
REL = 'http://schemas.openxmlformats.org/package/2006/relationships'
MB = 1 << 20


def workbook(path, sheet_chunks, shared_chunks=None):
    """A workbook whose sheet (and shared strings) are streamed from chunks."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('_rels/.rels', '<Relationships xmlns="%s"><Relationship Id="r1" Type="%s/'
                   'officeDocument" Target="xl/workbook.xml"/></Relationships>' % (REL, DOC))
        z.writestr('xl/workbook.xml', '<workbook %s xmlns:r="%s"><sheets><sheet name="S" '
                   'sheetId="1" r:id="s1"/></sheets></workbook>' % (NS, DOC))
        z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="%s"><Relationship '
                   'Id="s1" Type="%s/worksheet" Target="sheet.xml"/><Relationship Id="s2" '
                   'Type="%s/sharedStrings" Target="strings.xml"/></Relationships>'
                   % (REL, DOC, DOC))
        for name, chunks in (('xl/sheet.xml', sheet_chunks), ('xl/strings.xml', shared_chunks)):
            if chunks is None:
                continue
            with z.open(name, 'w', force_zip64=True) as f:
                for c in chunks:
                    f.write(c)


def unpacked(path):
    if not path.endswith('.xlsx'):
        return os.path.getsize(path)
    with zipfile.ZipFile(path) as z:
        return sum(i.file_size for i in z.infolist())


def repeat(piece, times, head=b'', tail=b''):
    yield head
    block = piece * max(1, MB // len(piece))
    for _ in range(times * len(piece) // len(block)):
        yield block
    yield tail


def make(folder):
    cases = []
    p = folder + '/deep.xlsx'
    workbook(p, repeat(b'<x>', 40_000_000, b'<worksheet><sheetData><row r="1">'))
    cases.append(('xlsx, 40 million nested elements', p))
    p = folder + '/huge_shared.xlsx'
    workbook(p, [b'<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row>'
                 b'</sheetData></worksheet>'],
             repeat(b'5', 200 * MB, b'<sst><si><t>', b'</t></si></sst>'))
    cases.append(('xlsx, one 200 MB shared string', p))
    p = folder + '/shared_to_many.xlsx'
    rows = (b'<row r="%d"><c r="A%d" t="s"><v>0</v></c></row>' % (r, r) for r in range(1, 100_001))
    workbook(p, [b'<worksheet><sheetData>', *rows, b'</sheetData></worksheet>'],
             [b'<sst><si><t>' + b'5' * (64 << 10) + b'</t></si></sst>'])
    cases.append(('xlsx, one 64 KiB string in 100,000 cells', p))
    p = folder + '/huge_field.csv'
    with open(p, 'wb') as f:
        f.write(b'GB 1,"')
        for c in repeat(b'5', 200 * MB):
            f.write(c)
        f.write(b'"\r\nGB 2,x\r\n')
    cases.append(('csv, one 200 MB quoted field', p))
    p = folder + '/huge_line.txt'
    with open(p, 'wb') as f:
        for c in repeat(b'5', 200 * MB):
            f.write(c)
    cases.append(('text, one 200 MB line', p))
    p = folder + '/lines.txt'
    with open(p, 'wb') as f:
        f.write(b''.join(b'GB/T %d-%d\r\n' % (50000 + i, 1990 + i % 30) for i in range(100_000)))
    cases.append(('text, 100,000 lines', p))
    return cases


def peak_mb(binary, path):
    pid = os.fork()
    if pid == 0:
        os.execv(binary, [binary, '--peak', path])
    _, _, usage = os.wait4(pid, 0)
    return usage.ru_maxrss / 1024


def main():
    binaries = sys.argv[1:]
    with tempfile.TemporaryDirectory() as folder:
        cases = make(folder)
        print('%-42s %10s %10s' % ('input', 'file MB', 'unpacked') +
              ''.join(' %12s' % ('peak MB #%d' % (i + 1)) for i in range(len(binaries))))
        for name, path in cases:
            print('%-42s %10.1f %10.1f' % (name, os.path.getsize(path) / 1e6, unpacked(path) / 1e6) +
                  ''.join(' %12.1f' % peak_mb(b, path) for b in binaries), flush=True)


if __name__ == '__main__':
    main()
