// Annotating a 100,000-row register, workbook and CSV, and commenting a long
// design document beside reading it; peak RSS is reported as a counter
// (getrusage), so run each benchmark alone with --benchmark_filter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <vector>

#include "annotate/annotate.h"
#include "documents/documents.h"
#include "tests/documents/zip_support.h"
#include "text/codepage.h"

namespace {

constexpr int kRows = 100'000;

// Every benchmark writes this annotation: seven column titles and the same seven values for each
// data row from 2 to kRows+1. header_row 1 lines up with the header row of the sheet and the CSV.
annotate::Annotation results() {
    annotate::Annotation a;
    a.titles = {"是否现行", "最新标准编号", "最新标准名称", "本版状态",
                "说明",     "查询日期",     "较上次变化"};
    a.header_row = 1;
    for (int row = 2; row <= kRows + 1; ++row)
        a.rows[row] = {"是", "GB/T 50001-2017", "房屋建筑制图统一标准", "现行", "", "2024-05-01",
                       ""};
    return a;
}

// Builds sheet1 with a header row plus kRows rows of five columns. Column A holds the row number
// as a value, and B to E hold inline strings. The dimension A1:E100001 is written out by hand and
// matches only kRows = 100000.
std::string sheet_xml() {
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<dimension ref="A1:E100001"/><sheetData>)";
    for (int row = 1; row <= kRows + 1; ++row) {
        const std::string r = std::to_string(row);
        xml += "<row r=\"" + r + "\" spans=\"1:5\"><c r=\"A" + r + "\"><v>" + r + "</v></c>";
        // Inline strings let the package do without a shared-strings part, which is not among the
        // parts below.
        for (const char column : std::string("BCDE"))
            xml += std::string("<c r=\"") + column + r +
                   "\" t=\"inlineStr\"><is><t>GB/T 50001-2010 房屋建筑</t></is></c>";
        xml += "</row>";
    }
    return xml + "</sheetData></worksheet>";
}

// Builds a minimal workbook package with libzip at a fixed /tmp path, then reads the file back and
// returns its bytes.
std::string make_workbook() {
    const std::string path = "/tmp/annotate_bench_register.xlsx";
    // Any earlier output is removed first, so that no earlier file is reused.
    std::remove(path.c_str());
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    const std::string sheet = sheet_xml();
    // The parts form a chain: content types, the package relationship to xl/workbook.xml, a
    // workbook naming one sheet "a" through rId1, and the workbook relationship from rId1 to
    // worksheets/sheet1.xml.
    const std::pair<const char*, std::string> parts[] = {
        {"[Content_Types].xml",
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"_rels/.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="a" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    for (const auto& [name, text] : parts)
        zip_file_add(z, name, zip_source_buffer(z, text.data(), text.size(), 0), 0);
    zip_close(z);
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        // Reads in 64 KiB chunks until fread returns 0; if the file cannot be opened, the result
        // is an empty string.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB. It is the peak of the whole
// process so far, which also covers earlier benchmarks in the same run.
double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_AnnotateXlsx(benchmark::State& state) {
    // The workbook is built before the timed loop, so only annotate_xlsx is measured.
    const std::string bytes = make_workbook();
    // Made once, as the write-back makes its one list of sheets.
    const std::vector<annotate::Annotation> sheets{results()};
    for (auto _ : state) {
        const annotate::Result r =
            annotate::annotate_xlsx(bytes, sheets, "/tmp/annotate_bench_out.xlsx");
        if (!r.ok) state.SkipWithError(r.message.c_str());
    }
    state.counters["input_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_AnnotateXlsx)->Unit(benchmark::kMillisecond);

void BM_AnnotateCsv(benchmark::State& state) {
    // A header line plus kRows lines. Each name holds a comma and is therefore quoted, and the
    // last field is empty.
    std::string csv = "序号,标准编号,名称,部门,备注\r\n";
    for (int row = 1; row <= kRows; ++row)
        csv += std::to_string(row) + ",GB/T 50001-2010,\"房屋建筑制图统一标准, 附录\",设计部,\r\n";
    // The same annotation as the workbook: rows 2 to kRows+1 line up with the CSV's data lines
    // below its header line.
    const annotate::Annotation a = results();
    for (auto _ : state) {
        const annotate::Result r =
            annotate::annotate_csv(csv, ',', a, "/tmp/annotate_bench_out.csv");
        if (!r.ok) state.SkipWithError(r.message.c_str());
    }
    state.counters["input_MB"] = static_cast<double>(csv.size()) / 1e6;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_AnnotateCsv)->Unit(benchmark::kMillisecond);

// 20,000 paragraphs, about 300 pages, each citing one of 2,000 numbers, every
// fourth split over two runs as Word splits them after an edit.
constexpr int kParagraphs = 20'000;
constexpr int kCited = 2'000;

std::string make_document() {
    std::string body =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    for (int p = 0; p < kParagraphs; ++p) {
        // The serials cycle through 50000 to 51999, so each number is cited kParagraphs / kCited =
        // 10 times.
        const std::string serial = std::to_string(50000 + p % kCited);
        body += "<w:p><w:r><w:t xml:space=\"preserve\">本条按《某某设计规范》执行，见 </w:t></w:r>";
        // The number is split after "GB 5", and substr(1) drops the leading 5: p = 4 gives serial
        // "50004" and the runs "GB 5" and bold "0004-2014".
        if (p % 4 == 0)
            body += "<w:r><w:t>GB 5</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>" + serial.substr(1) +
                    "-2014</w:t></w:r>";
        else
            body += "<w:r><w:t>GB " + serial + "-2014</w:t></w:r>";
        body += "<w:r><w:t xml:space=\"preserve\"> 第3.2.1条的规定。</w:t></w:r></w:p>";
    }
    body += "</w:body></w:document>";
    return documents_test::zip_of(
        {{"[Content_Types].xml",
          R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"></Types>)"},
         {"word/document.xml", body}});
}

// The baseline: reading the same document for its numbers, as the batch does first.
void BM_ReadDocx(benchmark::State& state) {
    const std::string bytes = make_document();
    for (auto _ : state)
        benchmark::DoNotOptimize(documents::read_docx(bytes).passages.size());
    state.counters["input_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_ReadDocx)->Unit(benchmark::kMillisecond);

// Half the cited numbers get a comment, each naming its nine other citations.
void BM_CommentDocx(benchmark::State& state) {
    const std::string bytes = make_document();
    annotate::DocxComments comments;
    // Even n from 0 to 1998 gives 1000 notes, on GB 50000-2014, GB 50002-2014 and so on. The keys
    // are converted to GBK while the three note lines stay UTF-8.
    for (int n = 0; n < kCited; n += 2)
        comments.notes[text::utf8_to_gbk("GB " + std::to_string(50000 + n) + "-2014")] = {
            "是否现行：有新标准", "现行版本：GB 50016-2014 建筑设计防火规范，2015-05-01 实施",
            "查询日期：2026-12-13"};
    for (auto _ : state) {
        const annotate::Result r =
            annotate::annotate_docx(bytes, comments, "/tmp/annotate_bench_out.docx");
        if (!r.ok) state.SkipWithError(r.message.c_str());
    }
    state.counters["input_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_CommentDocx)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
