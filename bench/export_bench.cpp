// Time and peak memory of exporting a long result list to each format. Each
// measurement runs in a child process of its own, so a peak is that export's
// and not an earlier one's. Usage: export_bench [--rows N] [--runs N] [--dir DIR]
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "batch/statuses.h"
#include "export/export.h"
#include "text/codepage.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns the number on the first line of /proc/self/status that starts with field, which the
// kernel gives in kB, or -1 if no line matches. std::stol skips the spaces after the prefix and
// stops at the unit, so "VmRSS:   1234 kB" gives 1234.
long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// Rows as a batch leaves them: the three statuses in turn, Chinese titles and
// publishers, a search URL each (or none, to show what the links cost).
std::vector<stdcheck::Row> make_rows(int count, bool urls) {
    // These four texts are converted once, outside the loop, so building a row costs assignments
    // and not a conversion per row.
    const text::Text title = text::utf8_to_gbk("房屋建筑制图统一标准（第二版）");
    const text::Text publisher = text::utf8_to_gbk("中华人民共和国住房和城乡建设部");
    const text::Text edition = text::utf8_to_gbk("被代替");
    const text::Text reason = text::utf8_to_gbk("查询失败：HTTP 503");
    // Picked by i % 3 below, so rows 0, 3, 6… get the first status, rows 1, 4, 7… the second and
    // rows 2, 5, 8… the third.
    const text::Text* statuses[] = {&stdcheck::status_current_edition(),
                                    &stdcheck::status_newer_edition(), &stdcheck::status_unknown()};
    // Sized up front so that each row is filled in place through a reference.
    std::vector<stdcheck::Row> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        stdcheck::Row& row = rows[static_cast<std::size_t>(i)];
        // Numbers start at 50000: row 0 gets "GB/T50000-2010" in cell 1 and "GB/T 50000-2017" in
        // cell 3, and its 1-based position "1" in cell 0.
        const std::string n = std::to_string(50000 + i);
        row.cell(0) = std::to_string(i + 1);
        row.cell(1) = "GB/T" + n + "-2010";
        row.cell(2) = *statuses[i % 3];
        row.cell(3) = "GB/T " + n + "-2017";
        row.cell(4) = title;
        // Rows with i % 3 == 2, the ones holding the third status, get 503; all other rows get
        // 200.
        row.details.http_status = i % 3 == 2 ? 503 : 200;
        row.details.publish_date = "2017-05-04";
        row.details.publisher = publisher;
        row.details.edition_status = edition;
        row.details.reason = reason;
        if (urls) row.details.url = "http://www.csres.com/s.jsp?keyword=GB%2FT" + n + "&pageNum=1";
    }
    return rows;
}

// Sent whole through a pipe from child to parent, so it has to stay plain data of fixed size.
// Memory is in KiB, as /proc reports it.
struct Figures {
    double seconds = 0;
    long rows_kib = 0;  // resident after the rows were built
    long peak_kib = 0;  // the process's peak, rows included
    long file_bytes = 0;
};

// Forks a child that builds the rows, times one export_rows call into path and writes a Figures
// into the pipe. The parent reads it, reaps the child and deletes the file. A failure in either
// process ends the program with status 1, so the table only holds complete runs.
Figures measure(stdcheck::ExportFormat format, bool urls, int row_count, const std::string& path) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Figures f;
        const std::vector<stdcheck::Row> rows = make_rows(row_count, urls);
        // Resident size with the rows built, taken before the export starts; main subtracts it
        // from the peak.
        f.rows_kib = status_kib("VmRSS:");
        const auto start = Clock::now();
        // A non-empty return is an error message. The child prints it and exits with 1, and the
        // parent turns that into exit(1).
        const std::string why = stdcheck::export_rows(rows, format, path);
        f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!why.empty()) {
            std::fprintf(stderr, "%s\n", why.c_str());
            ::_exit(1);
        }
        // VmHWM is the resident high-water mark, so it includes the rows as well as the most the
        // export held at any time.
        f.peak_kib = status_kib("VmHWM:");
        struct stat st {};
        ::stat(path.c_str(), &st);
        // st was zero-initialised, so a stat that fails reports 0 bytes.
        f.file_bytes = st.st_size;
        // _exit, not exit, so the child neither runs atexit handlers nor flushes stdio buffers it
        // inherited from the parent.
        if (::write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) ::_exit(1);
        ::_exit(0);
    }
    ::close(fds[1]);
    Figures f;
    // The parent sees a short read when the child died before writing, and that counts as failure.
    const bool got = ::read(fds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child is reaped first so that none is left behind. Success needs a full record as well
    // as exit status 0.
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
    ::unlink(path.c_str());
    return f;
}

}  // namespace

// Flags are read in pairs. An unknown flag is skipped together with its value, a last flag with no
// value is ignored, and atoi gives 0 for text that is not a number.
int main(int argc, char** argv) {
    int rows = 100000;
    int runs = 3;
    std::string dir = "/tmp";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--rows") rows = std::atoi(argv[i + 1]);
        if (arg == "--runs") runs = std::atoi(argv[i + 1]);
        if (arg == "--dir") dir = argv[i + 1];
    }
    // Each entry gives one output line. xlsx appears twice, with and without URLs, to show what
    // the links add.
    const struct {
        const char* name;
        stdcheck::ExportFormat format;
        bool urls;
    } formats[] = {{"xlsx", stdcheck::ExportFormat::kXlsx, true},
                   {"xlsx, no URLs", stdcheck::ExportFormat::kXlsx, false},
                   {"csv", stdcheck::ExportFormat::kCsv, true},
                   {"json", stdcheck::ExportFormat::kJson, true}};
    std::printf("%d rows, %d runs each (median time, highest peak), nproc %ld\n", rows, runs,
                ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-14s %8s %10s %10s %10s %10s\n", "what", "time s", "peak MB", "rows MB",
                "export MB", "file MB");
    for (const auto& f : formats) {
        std::vector<Figures> all;
        // Each run forks again and writes the same file name, which measure deletes after reading
        // the figures.
        for (int r = 0; r < runs; ++r)
            all.push_back(measure(f.format, f.urls, rows, dir + "/export_bench.out"));
        // Sorting by seconds selects the median run. rows_kib and file_bytes come from that same
        // run, while peak is the highest of all runs. With runs = 3, index 1 is the middle run.
        std::sort(all.begin(), all.end(),
                  [](const Figures& a, const Figures& b) { return a.seconds < b.seconds; });
        const Figures& median = all[all.size() / 2];
        long peak = 0;
        for (const Figures& x : all)
            peak = std::max(peak, x.peak_kib);
        // "export MB" is the highest peak minus the median run's resident size after building the
        // rows, which is what the export added on top of them. Memory uses 1024 KiB per MB, while
        // the file size uses 1e6 bytes.
        std::printf("%-14s %8.3f %10.1f %10.1f %10.1f %10.1f\n", f.name, median.seconds,
                    static_cast<double>(peak) / 1024, static_cast<double>(median.rows_kib) / 1024,
                    static_cast<double>(peak - median.rows_kib) / 1024,
                    static_cast<double>(median.file_bytes) / 1e6);
    }
    return 0;
}
