// The files users keep, through the command line: design documents read for
// the standards they cite, and a register handed back with the results beside
// its own columns.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/run_program.h"
#include "tools/search_site/search_site.h"

namespace {

using testsupport::Outcome;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Runs a helper under Debian's Python, which has python3-docx, reportlab and openpyxl.
std::string python(const std::string& script, std::vector<std::string> args,
                   const std::string& input = {}) {
    testsupport::RunOptions options;
    options.input = input;
    const Outcome o = testsupport::run_program(
        "/usr/bin/python3",
        [&] {
            args.insert(args.begin(), script);
            return args;
        }(),
        options);
    EXPECT_EQ(o.code, 0) << o.err;
    return o.out;
}

// "外来文件清单!B3" -> its value, and "merged 外来文件清单!A1:D1", "sheet 说明" as keys.
std::map<std::string, std::string> workbook_facts(const std::string& path) {
    std::map<std::string, std::string> facts;
    std::istringstream lines(python(STDCHECK_REGISTER_BOOK, {"dump", path}));
    std::string kind;
    int order = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        kind = line.substr(0, tab);
        std::string rest = line.substr(tab + 1);
        if (kind == "cell") {
            const std::size_t value = rest.find('\t');
            facts[rest.substr(0, value)] = rest.substr(value + 1);
        } else {
            facts[kind + " " + rest] = std::to_string(order++);
        }
    }
    return facts;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
    return buffer;
}

// The second column of each TSV row after the header: the numbers in list order.
std::vector<std::string> listed(const std::string& tsv) {
    std::vector<std::string> numbers;
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const std::size_t first = line.find('\t');
        numbers.push_back(line.substr(first + 1, line.find('\t', first + 1) - first - 1));
    }
    return numbers;
}

class RegisterFiles : public ::testing::Test {
  protected:
    // A file of the test's own, named with `extension`.
    std::string path(const std::string& name) {
        return ::testing::TempDir() + "register_" + std::to_string(::getpid()) + "_" + name;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string p = path(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string document(const std::string& name, const std::string& kind,
                         const std::string& json) {
        const std::string p = path(name);
        python(STDCHECK_MAKE_DOCUMENT, {kind, p}, json);
        return p;
    }
    Outcome stdcheck(std::vector<std::string> args) {
        // No store: every run asks the site, and 较上次变化 stays empty.
        args.insert(args.end(), {"--host", site_.host(), "--no-store"});
        testsupport::RunOptions options;
        options.env["STDCHECK_HOST"] = std::nullopt;
        return testsupport::run_program(STDCHECK_BINARY, std::move(args), options);
    }
    // `file` converted by LibreOffice, headless, with a profile of its own:
    // the converted file's path, or "" (and a failure) when it made none.
    std::string libre_office(const std::string& file, const std::string& kind) {
        const std::string dir = path("soffice_" + kind);
        testsupport::RunOptions options;
        options.env["HOME"] = dir;
        const Outcome converted =
            testsupport::run_program("/usr/bin/soffice",
                                     {"-env:UserInstallation=file://" + dir + "/profile",
                                      "--headless", "--convert-to", kind, "--outdir", dir, file},
                                     options);
        EXPECT_EQ(converted.code, 0) << converted.err;
        const std::string out =
            dir + "/" + std::filesystem::path(file).stem().string() + "." + kind;
        EXPECT_TRUE(exists(out)) << converted.out << converted.err;
        return exists(out) ? out : std::string();
    }
    search_site::SearchSite site_;
};

// Each kind of document cites GB/T50001-2010 twice, in prose and in a table
// or on another page: it is checked once, in the order the numbers first stand.
TEST_F(RegisterFiles, ADocumentsCitedNumbersAreCheckedOnceEachInOrder) {
    const std::vector<std::string> cited = {"GB/T50001-2010", "GB/T 50104-2010", "GB50045-1995"};
    const std::map<std::string, std::string> made = {
        {"docx", document("design.docx", "docx",
                          R"({"blocks": [{"p": "本设计依据 GB/T50001-2010 及 GB/T 50104-2010。"},
                              {"table": [["序号", "标准"], ["1", "GB50045-1995"],
                                         ["2", "GB/T50001-2010"]]},
                              {"p": "制图另见 GB/T 50104-2010 第3章。"}]})")},
        {"pdf", document("design.pdf", "pdf",
                         R"({"pages": [["设计说明", "依据 GB/T50001-2010 和 GB/T 50104-2010"],
                                       ["防火：GB50045-1995", "重申 GB/T50001-2010"]]})")},
        {"html", file("design.html",
                      "<html><head><meta charset=\"utf-8\"></head><body>"
                      "<p>依据 GB/T50001-2010、GB/T 50104-2010。</p>"
                      "<table><tr><td>GB50045-1995</td><td>GB/T50001-2010</td></tr></table>"
                      "</body></html>")},
    };
    for (const auto& [kind, design] : made) {
        SCOPED_TRACE(kind);
        const Outcome o = stdcheck({"batch", design});
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(listed(o.out), cited) << o.out;
        EXPECT_EQ(o.err, "");  // prose without a number is no skipped entry
    }
}

// A cover sheet naming a standard in a sentence stands before two register
// sheets: every register sheet is read, the cover only when asked for.
TEST_F(RegisterFiles, TheRegisterSheetsAreReadNotTheCover) {
    const std::string book = path("covered.xlsx");
    python(STDCHECK_REGISTER_BOOK, {"covered", book});
    struct Case {
        std::vector<std::string> sheets;
        std::vector<std::string> numbers;
    };
    for (const Case& c :
         {Case{{}, {"GB/T50001-2010", "GB50045-1995", "JGJ 130-2011"}},
          Case{{"行业标准"}, {"JGJ 130-2011"}}, Case{{"封面"}, {"GB/T 19001-2016"}}}) {
        std::vector<std::string> args = {"batch", book};
        for (const std::string& s : c.sheets)
            args.insert(args.end(), {"--sheet", s});
        const Outcome o = stdcheck(args);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(listed(o.out), c.numbers) << o.out;
    }
    // Annotated, each register sheet gets its own results beside its own rows.
    const std::string out = path("covered_out.xlsx");
    const Outcome annotated = stdcheck({"batch", book, "--annotate", "--output", out});
    ASSERT_EQ(annotated.code, 0) << annotated.err;
    const std::map<std::string, std::string> facts = workbook_facts(out);
    EXPECT_EQ(facts.at("国家标准!C1"), "是否现行");
    EXPECT_EQ(facts.at("国家标准!C2"), "有新标准");
    EXPECT_EQ(facts.at("国家标准!D2"), "GB/T 50001-2017");
    EXPECT_EQ(facts.at("行业标准!C1"), "是否现行");
    EXPECT_EQ(facts.at("行业标准!C2"), "现行");
    EXPECT_FALSE(facts.contains("封面!B1")) << "the cover is left as it was";
    EXPECT_FALSE(facts.contains("国家标准!C4"));

    const Outcome unknown = stdcheck({"batch", book, "--sheet", "地方标准"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(
        unknown.err.find("没有名为“地方标准”的工作表，工作簿里有：“封面”、“国家标准”、“行业标准”"),
        std::string::npos)
        << unknown.err;
    EXPECT_EQ(unknown.out, "");
}

// LibreOffice, which reads what it is given strictly, opens a register
// annotated twice, in place: each register sheet with one set of result
// columns, the check's day a date cell.
TEST_F(RegisterFiles, LibreOfficeOpensARegisterAnnotatedTwice) {
    const std::string book = path("twice.xlsx");
    python(STDCHECK_REGISTER_BOOK, {"covered", book});
    for (int run = 0; run < 2; ++run) {
        const Outcome o = stdcheck({"batch", book, "--annotate", "--output", book});
        ASSERT_EQ(o.code, 0) << o.err;
    }
    const std::string ods = libre_office(book, "ods");
    ASSERT_FALSE(ods.empty());
    // content.xml: tables, the result titles and the date cells, counted.
    const std::string counted = python("-c", {R"PY(
import re, sys, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode()
print(len(re.findall(r'<table:table table:name="', xml)), xml.count('是否现行'),
      len(re.findall(r'office:value-type="date"', xml)))
)PY",
                                              ods});
    EXPECT_EQ(counted, "3 2 3\n");
}

// A design document comes back with a comment at each standard that needs
// attention; annotated again in place it has the same comments, and
// LibreOffice reads every one.
TEST_F(RegisterFiles, AnnotateCommentsADesignDocumentThatLibreOfficeReads) {
    const std::string design =
        document("commented.docx", "docx",
                 R"({"blocks": [{"p": "本设计依据 GB/T50001-2010 及 GB/T 50104-2010。"},
                                            {"table": [["序号", "标准"], ["1", "GB50045-1995"],
                                                       ["2", "GB 50016-2014"]]},
                                            {"p": "制图另见 GB/T50001-2010 第3章。"}]})");
    // The rows that need attention, as the plain batch reports them.
    const Outcome plain = stdcheck({"batch", design});
    ASSERT_EQ(plain.code, 0) << plain.err;
    std::size_t outdated = 0;
    std::istringstream rows(plain.out);
    std::string row;
    std::getline(rows, row);
    while (std::getline(rows, row))
        outdated += row.find("\t现行\t") == std::string::npos ? 1 : 0;
    ASSERT_GT(outdated, 0u);
    ASSERT_LT(outdated, 4u);

    for (int run = 0; run < 2; ++run) {
        const Outcome o = stdcheck({"batch", design, "--annotate", "--output", design});
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_NE(o.err.find("已加 " + std::to_string(outdated) + " 条批注"), std::string::npos)
            << o.err;
    }
    const std::string odt = libre_office(design, "odt");
    ASSERT_FALSE(odt.empty());
    const std::string counted = python("-c", {R"PY(
import re, sys, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode()
authors = re.findall(r'<office:annotation[ >][\s\S]*?<dc:creator>([^<]*)</dc:creator>', xml)
print(len(re.findall(r'<office:annotation[ >]', xml)), ' '.join(sorted(set(authors))),
      xml.count('另见：第2段'))
)PY",
                                              odt});
    EXPECT_EQ(counted, std::to_string(outdated) + " stdcheck 1\n");
}

// A document whose bookmark has an id past 64 bits' worth and whose comments
// relationship points outside the package: annotated twice in place, its
// comment's id is one readers take, and LibreOffice opens it, comment and all.
TEST_F(RegisterFiles, AnnotateCommentsADocumentWithOddIdsAndAnOutsideCommentsPart) {
    const std::string design = document(
        "odd.docx", "docx",
        R"({"blocks": [{"p": "本设计依据 GB/T50001-2010。", "bookmark": "9223372036854775807"}],
            "external": {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments":
                         "http://example.com/comments.xml"}})");
    for (int run = 0; run < 2; ++run) {
        const Outcome o = stdcheck({"batch", design, "--annotate", "--output", design});
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_NE(o.err.find("已加 1 条批注"), std::string::npos) << o.err;
    }
    const std::string ids = python("-c", {R"PY(
import re, sys, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read('word/comments.xml').decode()
ids = re.findall(r'<w:comment w:id="([^"]*)"', xml)
print(len(ids), all(re.fullmatch(r'\d+', i) and int(i) < 2**31 for i in ids))
)PY",
                                          design});
    EXPECT_EQ(ids, "1 True\n");
    const std::string odt = libre_office(design, "odt");
    ASSERT_FALSE(odt.empty());
    const std::string counted = python("-c", {R"PY(
import re, sys, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode()
print(len(re.findall(r'<office:annotation[ >]', xml)))
)PY",
                                              odt});
    EXPECT_EQ(counted, "1\n");
}

// A standard cited in two forms is one row and one comment, marked on the
// number itself and naming the other place; a number in the page header is
// checked too, with its place, and since Word takes no comment there it is
// counted instead.
TEST_F(RegisterFiles, AWordDocumentHasOneCommentAStandardOnItsNumber) {
    const std::string design =
        document("forms.docx", "docx",
                 R"({"blocks": [{"p": "本设计依据 GB 50016-2014（2018年版） 执行。"},
                                {"p": "防火分区另见 GB50016—2014 第5章。"}],
                     "header": "图纸依据 GB/T 50001-2010"})");
    const Outcome rows = stdcheck({"batch", design, "--format", "json"});
    ASSERT_EQ(rows.code, 0) << rows.err;
    EXPECT_EQ(python("-c",
                     {"import json, sys\n"
                      "for row in json.load(sys.stdin): print(row['number'], row['place'], "
                      "sep='@')\n"},
                     rows.out),
              "GB 50016-2014@第1段\nGB/T 50001-2010@页眉\n");

    const std::string out = path("forms_out.docx");
    const Outcome o = stdcheck({"batch", design, "--annotate", "--comment-all", "--output", out});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.err.find("已加 1 条批注；1 个编号只在页眉、页脚或脚注里"), std::string::npos)
        << o.err;
    // Each comment: the text its range holds, and its last line.
    const std::string comments = python("-c", {R"PY(
import re, sys, zipfile
package = zipfile.ZipFile(sys.argv[1])
body = package.read('word/document.xml').decode()
notes = package.read('word/comments.xml').decode()
for id in re.findall(r'<w:comment w:id="(\d+)"', notes):
    ranged = re.search(r'<w:commentRangeStart w:id="%s"/>(.*?)<w:commentRangeEnd w:id="%s"/>'
                       % (id, id), body).group(1)
    comment = re.search(r'<w:comment w:id="%s".*?</w:comment>' % id, notes).group(0)
    lines = ['' .join(re.findall(r'<w:t[^>]*>([^<]*)</w:t>', p))
             for p in re.findall(r'<w:p>.*?</w:p>', comment)]
    print(''.join(re.findall(r'<w:t[^>]*>([^<]*)</w:t>', ranged)), lines[-1], sep='|')
)PY",
                                               out});
    EXPECT_EQ(comments, "GB 50016-2014|另见：第2段\n");
    // The text as Word shows it, run by run joined, is what it was.
    const std::string paragraphs = R"PY(
import docx, sys
print([p.text for p in docx.Document(sys.argv[1]).paragraphs])
)PY";
    EXPECT_EQ(python("-c", {paragraphs, out}), python("-c", {paragraphs, design}));
}

// A register its keeper filters and prints one page wide: handed back, its
// filter reaches over the result columns, each of those is as wide as its
// title (and the filter's button) and what it holds, and its print takes
// them in where LibreOffice prints the sheet legibly, their titles on the
// page at a size that reads; the register's own set-up is kept.
TEST_F(RegisterFiles, AWrittenBackRegisterFiltersFitsAndPrintsItsResults) {
    const std::string book = path("printed.xlsx");
    python(STDCHECK_REGISTER_BOOK, {"printed", book});
    const std::string out = path("printed_out.xlsx");
    const Outcome o = stdcheck({"batch", book, "--annotate", "--output", out});
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string facts = python("-c", {R"PY(
import sys, unicodedata, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1])['外来文件清单']
setup = sheet.page_setup
print(sheet.auto_filter.ref, sheet.print_area, sheet.print_title_rows)
print(setup.orientation, setup.paperSize, setup.fitToHeight, sheet.sheet_properties.pageSetUpPr.fitToPage)
import datetime
width = lambda v: 10 if isinstance(v, datetime.datetime) else sum(
    2 if unicodedata.east_asian_width(c) in 'WF' else 1 for c in str(v))
print(*(sheet.column_dimensions[column].width for column in 'ABCDE'))
# A result column is narrower than its title with the filter's button, or
# than what it holds (up to a widest column), is named.
for index, column in enumerate(sheet.iter_cols(min_col=6, min_row=2, values_only=True), 6):
    held = max((width(v) for v in column[1:] if v is not None), default=0)
    fits = sheet.column_dimensions[openpyxl.utils.get_column_letter(index)].width
    if fits < width(column[0]) + 3 or fits < min(held + 1, 60):
        print('narrow:', column[0], fits)
)PY",
                                            out});
    EXPECT_EQ(facts,
              "A2:M6 ['$A$1:$M$6'] 1:2\n"
              "portrait 9 0 True\n"
              "6.0 18.0 30.0 12.0 10.0\n");
    const std::string pdf = libre_office(out, "pdf");
    ASSERT_FALSE(pdf.empty());
    // Each result title printed, and how tall the smallest prints, in points.
    const std::string printed =
        python("-c", {R"PY(
import re, subprocess, sys
boxes = subprocess.run(['pdftotext', '-bbox', sys.argv[1], '-'], capture_output=True,
                       text=True, check=True).stdout
words = {w: float(b) - float(a) for a, b, w in
         re.findall(r'yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<', boxes)}
titles = sys.argv[2:]
print([t for t in titles if t not in words], min(words[t] for t in titles if t in words) >= 7)
)PY",
                      pdf, "是否现行", "最新标准编号", "最新标准名称", "本版状态", "说明",
                      "网站说明", "查询日期", "较上次变化"});
    EXPECT_EQ(printed, "[] True\n");
}

TEST_F(RegisterFiles, AnnotateHandsTheWorkbookBackWithTheResultsInTheirRows) {
    const std::string book = path("register.xlsx");
    python(STDCHECK_REGISTER_BOOK, {"make", book});
    const std::string before = slurp(book);
    const std::string out = path("out.xlsx");
    const Outcome o = stdcheck({"batch", book, "--annotate", "--output", out});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(slurp(book), before);  // the user's file is only read

    const auto original = workbook_facts(book);
    const auto written = workbook_facts(out);
    for (const auto& [key, value] : original) {
        auto found = written.find(key);
        ASSERT_NE(found, written.end()) << key;
        EXPECT_EQ(found->second, value) << key;
    }
    const std::string date = today();
    const std::map<std::string, std::string> added = {
        {"外来文件清单!E2", "是否现行"},
        {"外来文件清单!F2", "最新标准编号"},
        {"外来文件清单!G2", "最新标准名称"},
        {"外来文件清单!H2", "本版状态"},
        {"外来文件清单!I2", "说明"},
        {"外来文件清单!J2", "网站说明"},
        {"外来文件清单!K2", "查询日期"},
        {"外来文件清单!L2", "较上次变化"},
        {"外来文件清单!E3", "有新标准"},
        {"外来文件清单!F3", "GB/T 50001-2017"},
        {"外来文件清单!G3", "房屋建筑制图统一标准"},
        {"外来文件清单!H3", "被代替"},
        {"外来文件清单!K3", date + " 00:00:00"},  // a date cell
        // Two numbers in one cell: their results joined, in the cell's order.
        // GB50045-1995, abolished on its own page, was replaced through its
        // 2005 revision by GB 50016-2014.
        {"外来文件清单!E4", "现行；有新标准"},
        // The site's trailing full-width space after GB/T 50104-2010 left out.
        {"外来文件清单!F4", "GB/T 50104-2010；GB 50016-2014"},
        {"外来文件清单!G4", "建筑制图标准；建筑设计防火规范"},
        {"外来文件清单!H4", "现行；废止"},
        {"外来文件清单!J4", "；替代：GB 50045-95(2005年版) → GB 50016-2014"},
        {"外来文件清单!K4", date + "；" + date},
        // Row 5 holds no number: its result cells stay empty.
        {"外来文件清单!E6", "现行"},
        {"外来文件清单!F6", "GB/T 50001-2017"},
        {"外来文件清单!G6", "房屋建筑制图统一标准"},
        {"外来文件清单!H6", "现行"},
        {"外来文件清单!K6", date + " 00:00:00"},
    };
    std::map<std::string, std::string> new_cells;
    for (const auto& [key, value] : written) {
        if (!original.contains(key)) new_cells[key] = value;
    }
    EXPECT_EQ(new_cells, added);
}

// An older workbook (.xls) comes back as an .xlsx copy: each sheet by its
// name, each cell where it stood as what it was (text, a number, a date),
// the results beside the register's own columns; the .xls only read.
TEST_F(RegisterFiles, AnOlderWorkbookComesBackAsAnXlsxCopy) {
    const std::string book = path("older.xls");
    python(STDCHECK_REGISTER_BOOK, {"older", book});
    const std::string before = slurp(book);
    const std::string out = path("older_out.xlsx");
    const Outcome o = stdcheck({"batch", book, "--annotate", "--output", out});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.err.find("已另存为 .xlsx"), std::string::npos) << o.err;
    EXPECT_EQ(slurp(book), before);
    const std::map<std::string, std::string> facts = workbook_facts(out);
    const std::map<std::string, std::string> kept = {
        {"sheet 国家标准", "0"},           {"sheet 说明", "1"},
        {"国家标准!A1", "序号"},           {"国家标准!B1", "标准编号"},
        {"国家标准!C1", "收录日期"},       {"国家标准!A2", "1"},
        {"国家标准!B2", "GB/T50001-2010"}, {"国家标准!C2", "2024-03-01 00:00:00"},
        {"国家标准!B4", "见附件"},         {"国家标准!D4", "2.5"},
        {"说明!A1", "本表由资料室维护"},   {"国家标准!E1", "是否现行"},
        {"国家标准!E2", "有新标准"},       {"国家标准!F2", "GB/T 50001-2017"},
        {"国家标准!E3", "现行"},
    };
    for (const auto& [key, value] : kept) {
        const auto found = facts.find(key);
        ASSERT_NE(found, facts.end()) << key;
        EXPECT_EQ(found->second, value) << key;
    }
}

TEST_F(RegisterFiles, AnnotateHandsACsvTableBackUnderItsHeader) {
    const std::string table =
        file("register.csv", "外来文件清单\r\n序号,标准编号\r\n1,GB/T50001-2010\r\n2,见附件\r\n");
    const std::string out = path("out.csv");
    const Outcome o = stdcheck({"batch", table, "--annotate", "--output", out});
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string date = today();
    EXPECT_EQ(slurp(out),
              "外来文件清单,,,,,,,,\r\n"
              "序号,标准编号,是否现行,最新标准编号,最新标准名称,本版状态,说明,网站说明,查询日期,"
              "较上次变化\r\n"
              "1,GB/T50001-2010,有新标准,GB/T 50001-2017,房屋建筑制图统一标准,被代替,,," +
                  date + ",\r\n2,见附件,,,,,,,,\r\n");
}

// Refused before the batch asks the site anything, in one line, with the list
// as it was and nothing written: an export that would replace the very list it
// is read from (the same file by any name), and a register the results cannot
// go back into.
TEST_F(RegisterFiles, RefusedBeforeTheBatch) {
    const std::string csv = "序号,标准编号,名称\r\n1,GB/T50001-2010,制图\r\n";
    const std::string unordered = path("unordered.xlsx");
    python(STDCHECK_REGISTER_BOOK, {"awkward", "unordered", unordered});
    const std::string full = path("full.xlsx");
    python(STDCHECK_REGISTER_BOOK, {"awkward", "full", full});
    const std::string linked = file("linked.csv", csv);
    const std::string link = path("link.csv");
    std::remove(link.c_str());
    ASSERT_EQ(::symlink(linked.c_str(), link.c_str()), 0);
    const std::string spelled = file("spelled.txt", "GB/T50001-2010\n");
    const std::string other_spelling =
        ::testing::TempDir() + "./" + spelled.substr(::testing::TempDir().size());
    const struct {
        const char* name;
        std::string list;
        std::vector<std::string> more;  // "OUT": a new file beside the list
        const char* says;
    } cases[] = {
        {"export_over_the_csv_register", file("reg.csv", csv), {"--output", "LIST"}, "--annotate"},
        {"export_over_the_text_list",
         file("list.txt", "GB/T50001-2010\n"),
         {"--output", "LIST"},
         "--annotate"},
        {"export_over_the_list_through_a_link", linked, {"--output", link}, "--annotate"},
        {"export_over_the_list_by_another_spelling",
         spelled,
         {"--output", other_spelling},
         "--annotate"},
        {"export_over_the_workbook", full, {"--output", "LIST"}, "--annotate"},
        {"write_back_rows_out_of_order", unordered, {"--annotate", "--output", "OUT"}, "次序颠倒"},
        {"write_back_with_no_column_left",
         full,
         {"--annotate", "--output", "OUT"},
         "XFD 列右边放不下"},
    };
    for (const auto& c : cases) {
        const std::string before = slurp(c.list);
        const std::string out = path(std::string(c.name) + "_out.xlsx");
        std::vector<std::string> args = {"batch", c.list};
        for (const std::string& a : c.more)
            args.push_back(a == "LIST" ? c.list : a == "OUT" ? out : a);
        const Outcome o = stdcheck(args);
        EXPECT_EQ(o.code, 2) << c.name;
        EXPECT_EQ(o.out, "") << c.name;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << c.name << ": " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.name << ": " << o.err;
        EXPECT_EQ(slurp(c.list), before) << c.name;
        EXPECT_FALSE(exists(out)) << c.name;
        EXPECT_TRUE(site_.requests().empty()) << c.name;
    }
}

// What cannot be read or written back is one line, exit code 2, nothing written.
struct BadInput {
    const char* name;
    const char* file;   // made in the test's folder
    const char* bytes;  // the file's bytes, or for .docx/.pdf the JSON make_document.py takes
    std::vector<std::string> more;  // arguments after the file; "OUT" is the output's path
    const char* says;
    friend void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }
};

class RegisterFilesBad : public RegisterFiles, public ::testing::WithParamInterface<BadInput> {};

TEST_P(RegisterFilesBad, OneLineAndNothingWritten) {
    const BadInput& c = GetParam();
    const std::string name = c.file;
    const std::string extension = name.substr(name.rfind('.') + 1);
    const bool json = (extension == "docx" || extension == "pdf") && c.bytes[0] == '{';
    const std::string input = json ? document(name, extension, c.bytes) : file(name, c.bytes);
    const std::string out = path(std::string(c.name) + "_out");
    std::vector<std::string> args = {"batch", input};
    for (const std::string& a : c.more)
        args.push_back(a == "OUT" ? out + "." + extension : a);
    const Outcome o = stdcheck(args);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_FALSE(exists(out + "." + extension));
    EXPECT_TRUE(site_.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterFilesBad,
    ::testing::Values(
        BadInput{"damaged_docx", "bad.docx", "PK\x03\x04 not a zip", {}, "无法读取"},
        BadInput{"encrypted_pdf",
                 "locked.pdf",
                 R"({"pages": [["GB/T50001-2010"]], "password": "secret"})",
                 {},
                 "无法读取"},
        BadInput{"empty_docx", "empty.docx", R"({"blocks": []})", {}, "里面没有文字"},
        BadInput{"docx_without_a_number",
                 "prose.docx",
                 R"({"blocks": [{"p": "本工程无引用标准"}]})",
                 {},
                 "中没有找到标准编号"},
        BadInput{"empty_html", "empty.html", "", {}, "空文件"},
        BadInput{"annotate_a_text_list",
                 "list.txt",
                 "GB/T50001-2010\n",
                 {"--annotate", "--output", "OUT"},
                 "--annotate 只能写回 .xlsx、.csv、.tsv 清单或 .docx 文档"},
        // Comments go into Word documents only, and say so.
        BadInput{"annotate_a_pdf",
                 "design.pdf",
                 R"({"pages": [["GB/T50001-2010"]]})",
                 {"--annotate", "--output", "OUT"},
                 "PDF 和网页里加不了批注"},
        BadInput{"annotate_a_web_page",
                 "design.html",
                 "<p>GB/T50001-2010</p>",
                 {"--annotate", "--output", "OUT"},
                 "PDF 和网页里加不了批注"},
        BadInput{"comment_all_without_annotate",
                 "design.docx",
                 R"({"blocks": [{"p": "GB/T50001-2010"}]})",
                 {"--comment-all", "--output", "OUT"},
                 "--comment-all 需要 --annotate"},
        BadInput{"comment_all_on_a_table",
                 "list.csv",
                 "GB/T50001-2010\n",
                 {"--annotate", "--comment-all", "--output", "OUT"},
                 "只用于给 .docx 文档加批注"},
        BadInput{"annotate_a_document_into_a_workbook",
                 "design.docx",
                 R"({"blocks": [{"p": "GB/T50001-2010"}]})",
                 {"--annotate", "--output", "other.xlsx"},
                 "须与清单一样是 .docx 文件"},
        BadInput{"annotate_without_output",
                 "list.csv",
                 "GB/T50001-2010\n",
                 {"--annotate"},
                 "--annotate 需要 --output"},
        BadInput{"annotate_into_another_kind",
                 "list.csv",
                 "GB/T50001-2010\n",
                 {"--annotate", "--output", "other.xlsx"},
                 "须与清单一样是 .csv 文件"},
        BadInput{"annotate_with_a_format",
                 "list.csv",
                 "GB/T50001-2010\n",
                 {"--annotate", "--format", "csv", "--output", "OUT"},
                 "不能再给 --format"},
        // Kinds read only once saved as another, whatever they hold.
        BadInput{
            "wps_spreadsheet", "register.et", "GB/T50001-2010\n", {}, "请另存为 .xlsx 后再导入"},
        BadInput{"wps_document", "design.wps", "GB/T50001-2010\n", {}, "请另存为 .docx 后再导入"},
        BadInput{
            "older_word_document", "design.doc", "GB/T50001-2010\n", {}, "请另存为 .docx 后再导入"},
        BadInput{"damaged_xls",
                 "register.xls",
                 "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 damaged",
                 {},
                 "不是可读的表格"},
        // An older workbook comes back as an .xlsx copy, never as itself.
        BadInput{"annotate_an_xls_as_an_xls",
                 "register.xls",
                 "GB/T50001-2010\n",
                 {"--annotate", "--output", "OUT"},
                 "--annotate 的 --output 须是 .xlsx 文件"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
