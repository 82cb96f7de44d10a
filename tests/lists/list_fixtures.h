// Files for the list readers' tests: a temporary folder, and workbooks made
// by an independent writer (Debian's Python with openpyxl and zipfile), never
// by the reader's own code.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/run_program.h"
#include "text/codepage.h"

namespace listtest {

inline std::string gbk(const char* utf8) {
    return text::utf8_to_gbk(utf8);
}

class TempDir {
  public:
    TempDir() {
        std::string pattern = ::testing::TempDir() + "stdcheck-lists-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path(),
                                            ignored);
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

  private:
    std::string path_;
};

inline std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Helpers every workbook script can use; the script writes the file `out`.
//   handmade(sheets, shared=None): the parts of a minimal workbook whose
//     sheets, a list of (file name, sheetData XML), are listed in that order
//     but stored in the archive in reverse; `shared` is the <sst> body.
//   write_zip(parts, big=None): stores the parts deflated; `big`, a (name,
//     chunk iterator) pair, is streamed in last.
//   set_flag(bit) / claim_size(name, size): rewrite every local and central
//     header's flags, or one entry's claimed unpacked size, in `out`.
constexpr const char* kPythonHelpers = R"PY(
import struct, sys, zipfile
out = sys.argv[1]
NS = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
REL_NS = 'http://schemas.openxmlformats.org/package/2006/relationships'
DOC = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'

def handmade(sheets, shared=None):
    parts = {}
    parts['[Content_Types].xml'] = ('<?xml version="1.0"?><Types xmlns="http://schemas.'
        'openxmlformats.org/package/2006/content-types"><Default Extension="xml" '
        'ContentType="application/xml"/></Types>')
    parts['_rels/.rels'] = ('<?xml version="1.0"?><Relationships xmlns="%s"><Relationship '
        'Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>'
        % (REL_NS, DOC))
    listed = ''.join('<sheet name="S%d" sheetId="%d" r:id="rIdS%d"/>' % (i + 1, i + 1, i)
                     for i in range(len(sheets)))
    parts['xl/workbook.xml'] = ('<?xml version="1.0"?><workbook %s><sheets>%s</sheets>'
                                '</workbook>' % (NS, listed))
    rels = ''.join('<Relationship Id="rIdS%d" Type="%s/worksheet" Target="worksheets/%s"/>'
                   % (i, DOC, name) for i, (name, _) in enumerate(sheets))
    if shared is not None:
        rels += ('<Relationship Id="rIdSS" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
                 % DOC)
        parts['xl/sharedStrings.xml'] = '<?xml version="1.0"?><sst %s>%s</sst>' % (NS, shared)
    parts['xl/_rels/workbook.xml.rels'] = ('<?xml version="1.0"?><Relationships xmlns="%s">'
                                           '%s</Relationships>' % (REL_NS, rels))
    for name, data in reversed(sheets):
        parts['xl/worksheets/' + name] = ('<?xml version="1.0" encoding="UTF-8"?><worksheet %s>'
                                          '<sheetData>%s</sheetData></worksheet>' % (NS, data))
    return parts

def write_zip(parts, big=None):
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)
        if big is not None:
            with z.open(big[0], 'w') as f:
                for chunk in big[1]:
                    f.write(chunk)

def _headers():
    data = bytearray(open(out, 'rb').read())
    end = data.rfind(b'PK\x05\x06')
    count, = struct.unpack_from('<H', data, end + 10)
    pos, = struct.unpack_from('<I', data, end + 16)
    for _ in range(count):
        name_len, extra_len, comment_len = struct.unpack_from('<HHH', data, pos + 28)
        local, = struct.unpack_from('<I', data, pos + 42)
        name = bytes(data[pos + 46:pos + 46 + name_len]).decode()
        yield data, name, pos, local
        pos += 46 + name_len + extra_len + comment_len

def set_flag(bit):
    for data, name, central, local in _headers():
        for at in (central + 8, local + 6):
            flags, = struct.unpack_from('<H', data, at)
            struct.pack_into('<H', data, at, flags | bit)
    open(out, 'wb').write(data)

def claim_size(entry, size):
    for data, name, central, local in _headers():
        if name == entry:
            struct.pack_into('<I', data, central + 24, size)
            struct.pack_into('<I', data, local + 22, size)
    open(out, 'wb').write(data)
)PY";

// Runs `script` after the helpers with Debian's own Python (the one on PATH
// may lack Debian's packages) and returns the file it wrote; "" on failure,
// with the failure recorded in the test.
inline std::string python_file(const TempDir& dir, const std::string& name,
                               const std::string& script) {
    const std::string out = dir.path(name);
    const testsupport::Outcome o = testsupport::run_program(
        "/usr/bin/python3", {"-c", std::string(kPythonHelpers) + script, out});
    EXPECT_EQ(o.code, 0) << o.err;
    return o.code == 0 ? read_whole(out) : std::string();
}

}  // namespace listtest
