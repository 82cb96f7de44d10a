// Importing 100,000 numbers from XLSX, CSV and text lists against plain
// reads of the same bytes, then the peak memory of each import measured in a
// process of its own (this program run again with --peak FILE).
// Usage: list_bench [benchmark flags]; needs Debian's python3-openpyxl.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lists/list_file.h"

namespace {

// Data rows in each fixture except long.txt; check_numbers requires exactly this many entries.
constexpr int kRows = 100'000;
// 10 << 20 = 10,485,760 bytes. The script writes LONG // 3 copies of a three-byte UTF-8 character,
// which makes 10,485,759 bytes on a single line.
constexpr std::size_t kLongLine = std::size_t{10} << 20;

// The fixtures, written once into a temporary folder by Python: a workbook
// as Excel stores it (shared strings), one as openpyxl does (inline strings),
// a UTF-8 CSV with a mark, a text list, and a text list of one 10 MB line.
constexpr const char* kWriteFixtures = R"PY(
import sys, zipfile, openpyxl
folder = sys.argv[1]
ROWS = int(sys.argv[2])
LONG = int(sys.argv[3])
def number(i):
    return 'GB/T %d-%d' % (50000 + i, 1990 + i % 30)
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
DOC = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
REL = 'http://schemas.openxmlformats.org/package/2006/relationships'
shared = ['序号', '标准编号', '标准名称'] + [number(i) for i in range(ROWS)] + ['建筑制图标准']
rows = ['<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
        '<c r="C1" t="s"><v>2</v></c></row>']
for i in range(ROWS):
    r = i + 2
    rows.append('<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d" t="s"><v>%d</v></c>'
                '<c r="C%d" t="s"><v>%d</v></c></row>' % (r, r, i + 1, r, i + 3, r, ROWS + 3))
with zipfile.ZipFile(folder + '/shared.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('_rels/.rels', '<Relationships xmlns="%s"><Relationship Id="rId1" '
               'Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (REL, DOC))
    z.writestr('xl/workbook.xml', '<workbook %s xmlns:r="%s"><sheets><sheet name="S" sheetId="1" '
               'r:id="rId1"/></sheets></workbook>' % (NS, DOC))
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="%s"><Relationship Id="rId1" '
               'Type="%s/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" '
               'Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>'
               % (REL, DOC, DOC))
    z.writestr('xl/sharedStrings.xml', '<sst %s>%s</sst>' % (NS, ''.join(
        '<si><t>%s</t></si>' % s for s in shared)))
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet %s><sheetData>%s</sheetData></worksheet>'
               % (NS, ''.join(rows)))
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet()
ws.append(['序号', '标准编号', '标准名称'])
for i in range(ROWS):
    ws.append([i + 1, number(i), '建筑制图标准'])
wb.save(folder + '/inline.xlsx')
with open(folder + '/list.csv', 'w', encoding='utf-8-sig', newline='') as f:
    f.write('序号,标准编号,标准名称\r\n')
    for i in range(ROWS):
        f.write('%d,%s,"建筑制图标准, 第%d部分"\r\n' % (i + 1, number(i), i))
with open(folder + '/list.txt', 'w', encoding='utf-8', newline='') as f:
    for i in range(ROWS):
        f.write(number(i) + '\r\n')
with open(folder + '/long.txt', 'w', encoding='utf-8', newline='') as f:
    f.write('建' * (LONG // 3))
)PY";

// main sets this to the mkdtemp folder before any benchmark runs. Every fixture path is built from
// it, and main removes the folder at the end.
std::string g_folder;

// Allocates the whole file size first and then fills it with one read, so the floor pays one
// allocation and one read per call. file_size throws if path is missing.
std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::filesystem::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string fixture(const char* name) {
    return g_folder + "/" + name;
}

// The CSV and the workbooks each carry a header row besides their kRows data rows, so passing this
// check means the reader left that row out of entries.
void check_numbers(benchmark::State& state, const stdcheck::ListRead& read) {
    if (!read.ok() || read.entries.size() != kRows)
        state.SkipWithError(("not " + std::to_string(kRows) + " numbers").c_str());
}

// Each iteration is one complete read_list_file, checked and kept alive. Bytes are the file's size
// on disk, so for a workbook the rate is in compressed bytes.
void BM_ReadListFile(benchmark::State& state, const char* name) {
    const std::string path = fixture(name);
    for (auto _ : state) {
        const stdcheck::ListRead read = stdcheck::read_list_file(path);
        check_numbers(state, read);
        benchmark::DoNotOptimize(read.entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The floor for any table or text reader: the same bytes read whole and cut
// at every LF with memchr into strings.
void BM_FloorMemchrSplit(benchmark::State& state, const char* name) {
    const std::string path = fixture(name);
    for (auto _ : state) {
        const std::string bytes = read_whole(path);
        std::vector<std::string> lines;
        // p moves past each LF, so a file that ends in LF stops exactly at the end and adds no
        // empty last line. Only LF is searched, so each CRLF line keeps its CR.
        for (const char* p = bytes.data(); p < bytes.data() + bytes.size();) {
            const void* hit = std::memchr(p, '\n', bytes.data() + bytes.size() - p);
            // When no LF is left, the rest of the buffer becomes the last line.
            const char* end = hit ? static_cast<const char*>(hit) : bytes.data() + bytes.size();
            lines.emplace_back(p, end);
            p = end + 1;
        }
        benchmark::DoNotOptimize(lines.data());
    }
    // Items are counted as kRows even though the CSV split also yields the header line, so the
    // rate stays comparable with BM_ReadListFile.
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The floor for a workbook: every entry unpacked by libzip and dropped,
// with no XML read.
void BM_FloorUnzip(benchmark::State& state, const char* name) {
    // The workbook is read once, outside the timed loop, so only unpacking from memory is timed.
    const std::string bytes = read_whole(fixture(name));
    // A 64 KiB scratch buffer; each entry's unpacked bytes are written over it and thrown away.
    std::vector<char> sink(64 << 10);
    for (auto _ : state) {
        // freep is 0, so libzip does not free bytes. Once opened, the archive owns the source, and
        // zip_discard releases both.
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr);
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
        const zip_int64_t entries = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            // Loops until zip_fread returns 0 at the end of the entry or -1 on error.
            while (zip_fread(f, sink.data(), sink.size()) > 0) {
            }
            zip_fclose(f);
        }
        zip_discard(archive);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Each reader benchmark is paired with the floor for the same file: unzip for workbooks, the
// memchr split for CSV and text. long.txt only appears in the peak table.
BENCHMARK_CAPTURE(BM_ReadListFile, xlsx_shared_strings, "shared.xlsx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloorUnzip, xlsx_shared_strings, "shared.xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadListFile, xlsx_inline_strings, "inline.xlsx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloorUnzip, xlsx_inline_strings, "inline.xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadListFile, csv, "list.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloorMemchrSplit, csv, "list.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadListFile, text, "list.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloorMemchrSplit, text, "list.txt")->Unit(benchmark::kMillisecond);

// Peak resident memory, in MB, of this program run again to read `path`
// ("" reads nothing, for the program's own footprint).
double peak_mb(const std::string& path) {
    // Runs this same binary again through /proc/self/exe with --peak. The child starts from a
    // fresh image rather than a forked copy of the benchmark's heap, so its ru_maxrss is its own
    // peak. If execv fails, the child exits with 127.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const char* args[] = {"/proc/self/exe", "--peak", path.c_str(), nullptr};
        ::execv("/proc/self/exe", const_cast<char**>(args));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // A failed read (exit 1) or a failed exec (127) shows as -1 in the table.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    // On Linux ru_maxrss is in KiB; multiplying by 1024 gives bytes and dividing by 1e6 gives MB,
    // so 51200 KiB prints as 52.4.
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
}

// Child side of peak_mb. An empty path returns 0 at once, which measures the program alone;
// otherwise one read, whose result becomes the exit status.
int read_once(const std::string& path) {
    if (path.empty()) return 0;
    const stdcheck::ListRead read = stdcheck::read_list_file(path);
    return read.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before anything else, so a --peak child writes no fixtures and runs no benchmarks,
    // and only its one read adds to its peak.
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return read_once(argv[2]);

    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the new folder's name.
    char pattern[] = "/tmp/list-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    g_folder = pattern;
    // "python3 -" reads the script from stdin; the folder, row count and long-line length become
    // sys.argv[1] to sys.argv[3].
    const std::string command = "/usr/bin/python3 - " + g_folder + " " + std::to_string(kRows) +
                                " " + std::to_string(kLongLine);
    std::FILE* python = ::popen(command.c_str(), "w");
    if (python == nullptr) return 1;
    std::fputs(kWriteFixtures, python);
    // pclose returns the script's wait status, which is nonzero when python3 fails, for instance
    // on the openpyxl import.
    if (::pclose(python) != 0) {
        std::fprintf(stderr, "list_bench: writing the fixtures failed (python3-openpyxl?)\n");
        return 1;
    }

    // Initialize removes the benchmark flags from argc and argv before they are run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The program's own footprint, measured the same way as the fixtures so it can be compared
    // with each peak.
    const double own = peak_mb("");
    std::printf("\npeak resident memory, one import per process (program alone: %.1f MB)\n", own);
    // long.txt has no timed benchmark; it is read only here, to show the peak for one 10 MB line.
    for (const char* name : {"shared.xlsx", "inline.xlsx", "list.csv", "list.txt", "long.txt"}) {
        const std::string path = fixture(name);
        std::printf("%-12s %8.1f MB file  %8.1f MB peak\n", name,
                    static_cast<double>(std::filesystem::file_size(path)) / 1e6, peak_mb(path));
    }
    std::filesystem::remove_all(g_folder);
    return 0;
}
