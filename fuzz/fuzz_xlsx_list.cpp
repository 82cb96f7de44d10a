// Any bytes as an XLSX workbook (first byte even), or (first byte odd) as the
// XML of a sheet and its shared strings packed into a workbook here, repeated
// when bit 1 is set, so nesting and long cells come within the fuzzer's
// reach: no crash or leak, the list checks, and no entry is blank.
#include <zip.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/list_check.h"
#include "lists/number_column.h"
#include "lists/xlsx_list.h"

namespace {

constexpr std::string_view kDocRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string rels(std::string_view body) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships\">" +
           std::string(body) + "</Relationships>";
}

// A workbook whose first sheet holds `sheet_data` and whose shared strings are `shared`.
std::string workbook(const std::string& sheet_data, const std::string& shared) {
    const std::string doc(kDocRel);
    const std::string parts[][2] = {
        {"_rels/.rels", rels("<Relationship Id=\"r1\" Type=\"" + doc +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/>")},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + doc +
                                "\"><sheets><sheet name=\"S\" r:id=\"s1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         rels("<Relationship Id=\"s1\" Type=\"" + doc +
              "/worksheet\" Target=\"sheet.xml\"/><Relationship Id=\"s2\" Type=\"" + doc +
              "/sharedStrings\" Target=\"strings.xml\"/>")},
        {"xl/sheet.xml", "<worksheet><sheetData>" + sheet_data + "</sheetData></worksheet>"},
        {"xl/strings.xml", "<sst>" + shared + "</sst>"},
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(out);
    zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    for (const auto& [name, text] : parts) {
        zip_source_t* in = zip_source_buffer(archive, text.data(), text.size(), 0);
        zip_file_add(archive, name.c_str(), in, 0);
    }
    zip_close(archive);
    std::string bytes;
    zip_stat_t st;
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(st.size);
        bytes.resize(static_cast<std::size_t>(zip_source_read(out, bytes.data(), st.size)));
        zip_source_close(out);
    }
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string made;
    if (data[0] & 1) {
        // Before the first zero byte the sheet's rows, after it the shared strings.
        const std::size_t zero = std::min(in.find('\0'), in.size());
        std::string sheet(in.substr(0, zero));
        std::string shared(in.substr(std::min(zero + 1, in.size())));
        if (data[0] & 2) {
            sheet = repeated(sheet, stdcheck::kMaxListField);
            shared = repeated(shared, stdcheck::kMaxListField);
        }
        made = workbook(sheet, shared);
        in = made;
    }
    const stdcheck::ListRead read = stdcheck::read_xlsx_list(in);
    check_list(read, "f.xlsx");
    for (const stdcheck::ListEntry& e : read.entries)
        FUZZ_CHECK(!stdcheck::is_blank_cell(e.text));
    return 0;
}
