// Reading the text of 300-page design documents (PDF, .docx, HTML), a
// 500-page PDF and a .docx whose one paragraph unpacks to 200 MB, then the
// peak memory of each read measured in a process of its own (this program
// run again with --peak KIND FILE).
// Usage: documents_bench [benchmark flags]; needs Debian's python3-docx and
// python3-reportlab.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "documents/documents.h"

namespace {

// The PDF and HTML put 40 lines on each page; the .docx puts 36 paragraphs and one table on each
// page.
constexpr int kLinesPerPage = 40;
// Every this many lines cites a standard, as a 编制依据 list does.
constexpr int kCitingEvery = 4;
// 200 MiB divided by 6 bytes is about 35 million repeats of "标准".
constexpr long kLongParagraphRepeats = (200L << 20) / 6;  // "标准" is 6 bytes of UTF-8

std::string g_folder;

std::string line_text(int page, int line) {
    if (line % kCitingEvery == 0)
        return std::to_string(line / kCitingEvery + 1) + " 《建筑设计防火规范》GB " +
               std::to_string(50000 + page) + "-20" + std::to_string(10 + line % 10);
    return "第" + std::to_string(page) + "页第" + std::to_string(line) +
           "行：本工程的设计依据国家现行有关标准和规范，结构安全等级为二级。";
}

// The JSON make_document.py takes for a document of `pages` pages.
std::string pdf_spec(int pages) {
    // No line contains a quote or a backslash, so the texts are placed into the JSON without
    // escaping.
    std::string json = R"({"pages": [)";
    for (int p = 1; p <= pages; ++p) {
        json += p > 1 ? ",[" : "[";
        for (int l = 0; l < kLinesPerPage; ++l)
            json += (l > 0 ? ",\"" : "\"") + line_text(p, l) + "\"";
        json += "]";
    }
    return json + "]}";
}

std::string docx_spec(int pages) {
    std::string json = R"({"blocks": [)";
    for (int p = 1; p <= pages; ++p) {
        for (int l = 0; l < kLinesPerPage - 4; ++l)
            json += (p > 1 || l > 0 ? ",{\"p\": \"" : "{\"p\": \"") + line_text(p, l) + "\"}";
        json +=
            R"(,{"table": [["序号", "标准编号"], ["1", "GB/T 50001-2017"], ["2", "JGJ 3-2010"]]})";
    }
    return json + "]}";
}

std::string html_of(int pages) {
    std::string html = "<html><head><meta charset=\"utf-8\"><title>设计说明</title></head><body>";
    for (int p = 1; p <= pages; ++p)
        for (int l = 0; l < kLinesPerPage; ++l)
            html += "<p>" + line_text(p, l) + "</p>\n";
    return html + "</body></html>";
}

// Sends the JSON to the script's stdin and succeeds only when python exits with 0. The path is put
// into the command unquoted.
bool make(const std::string& kind, const std::string& json, const std::string& path) {
    const std::string command =
        std::string("/usr/bin/python3 ") + STDCHECK_MAKE_DOCUMENT + " " + kind + " " + path;
    std::FILE* python = ::popen(command.c_str(), "w");
    if (python == nullptr) return false;
    std::fwrite(json.data(), 1, json.size(), python);
    return ::pclose(python) == 0;
}

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The string is sized from file_size before the read fills it.
    std::string bytes(std::filesystem::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string fixture(const char* name) {
    return g_folder + "/" + name;
}

void BM_Read(benchmark::State& state, const char* name) {
    const std::string bytes = read_whole(fixture(name));
    std::size_t passages = 0;
    for (auto _ : state) {
        const documents::Read read = documents::read_document(bytes, name);
        if (!read.ok()) state.SkipWithError(read.error.c_str());
        passages = read.passages.size();
        benchmark::DoNotOptimize(read.passages.data());
    }
    state.counters["passages"] = static_cast<double>(passages);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK_CAPTURE(BM_Read, pdf_300_pages, "p300.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, docx_300_pages, "p300.docx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, html_300_pages, "p300.html")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, pdf_500_pages, "p500.pdf")->Unit(benchmark::kMillisecond);
// A single iteration, because one read of a 200 MB paragraph is long.
BENCHMARK_CAPTURE(BM_Read, docx_200mb_paragraph, "long.docx")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Peak resident memory, in MB, of this program run again to read `name`
// ("" reads nothing, for the program's own footprint).
double peak_mb(const std::string& name) {
    // A fresh process for each measurement: ru_maxrss from wait4 then covers only the child, and
    // not this process's earlier benchmarks.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string path = name.empty() ? "" : fixture(name.c_str());
        // An empty name passes an empty argv[2], which read_once treats as reading nothing.
        const char* args[] = {"/proc/self/exe", "--peak", path.c_str(), nullptr};
        ::execv("/proc/self/exe", const_cast<char**>(args));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // -1 is returned when the child failed to exec (exit 127) or its read failed, and it is
    // printed as -1.0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    // ru_maxrss is in KiB, so it is converted to bytes and then to decimal MB.
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
}

int read_once(const std::string& path) {
    if (path.empty()) return 0;
    return documents::read_document(read_whole(path), path).ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The --peak check comes before the fixtures are made, so a child measures only its own read.
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return read_once(argv[2]);

    // mkdtemp fills in the XXXXXX in place, and pattern then names the new folder.
    char pattern[] = "/tmp/documents-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    g_folder = pattern;
    // One document.xml entry: the prefix, "标准" repeated, then the suffix, which makes a single
    // paragraph.
    const std::string long_paragraph =
        R"({"entries": [{"name": "word/document.xml", "prefix": "<d><body><p><r><t>",)"
        R"( "text": "标准", "repeat": )" +
        std::to_string(kLongParagraphRepeats) + R"(, "suffix": "</t></r></p></body></d>"}]})";
    if (!make("pdf", pdf_spec(300), fixture("p300.pdf")) ||
        !make("pdf", pdf_spec(500), fixture("p500.pdf")) ||
        !make("docx", docx_spec(300), fixture("p300.docx")) ||
        !make("zip", long_paragraph, fixture("long.docx"))) {
        std::fprintf(stderr, "documents_bench: writing the fixtures failed\n");
        return 1;
    }
    // The HTML is written directly, with no python script.
    std::ofstream(fixture("p300.html")) << html_of(300);

    // Benchmark flags are parsed only after the fixtures exist, because every BM_Read reads from
    // g_folder.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\npeak resident memory, one read per process (program alone: %.1f MB)\n",
                peak_mb(""));
    for (const char* name : {"p300.pdf", "p300.docx", "p300.html", "p500.pdf", "long.docx"}) {
        const auto size = static_cast<double>(std::filesystem::file_size(fixture(name))) / 1e6;
        std::printf("  %-10s (%7.2f MB file): %6.1f MB\n", name, size, peak_mb(name));
    }
    std::filesystem::remove_all(g_folder);
    return 0;
}
