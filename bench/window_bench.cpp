// Whole-program figures for the window, the pool and the user's features,
// measured on the real window (offscreen) against the stand-in search site.
// Usage: window_bench [--quick]   (--quick: fewer rows, for a smoke run)
#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/qt_event_pump.h"
#include "app/startup.h"
#include "batch/batch_list.h"
#include "batch/statuses.h"
#include "handlers/batch_check.h"
#include "handlers/cell_copy.h"
#include "handlers/controls.h"
#include "handlers/export_list.h"
#include "handlers/import.h"
#include "handlers/row_filters.h"
#include "handlers/single_query.h"
#include "http/request_object.h"
#include "lookup/search.h"
#include "pool/worker_pool.h"
#include "text/gbk.h"
#include "tools/search_site/search_site.h"

using namespace app;
using namespace stdcheck;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// User plus system CPU time of the calling thread only (RUSAGE_THREAD, Linux), so waiting_costs
// can measure the window thread separately from the other threads.
double thread_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Parses like the VmRSS line in /proc/self/status: stol skips the spaces after the 6-character
// prefix and stops at " kB". Returns -1 if the line is absent.
long rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// The window's pool, for the figures taken beside it.
pool::WorkerPool* pool_ = nullptr;

// Waits on the pool's event pump in 10 ms steps until running_count reaches 0. main sets pool_
// before any caller runs.
void wait_idle() {
    while (pool_->running_count > 0)
        pool_->event_pump().wait(std::chrono::milliseconds(10));
}

// Time per list read from a worker, window list against the in-memory one.
void list_operation_cost(MainWindow& window, int n) {
    // Adds one row so that cell (0,0) exists, reads it n times on another thread and returns
    // microseconds per read. The list is cleared afterwards, so each list is left empty.
    auto per_op = [n](BatchList& list) {
        list_add_row(list, "1");
        std::atomic<bool> done{false};
        double us = 0;
        std::thread worker([&] {
            const auto start = Clock::now();
            for (int i = 0; i < n; ++i)
                (void)list_get_cell(list, 0, 0);
            // us is only read after join, so a plain double is enough; done only ends the waiting
            // loop.
            us = seconds_since(start) * 1e6 / n;
            done = true;
        });
        // This thread keeps waiting on the pump instead of calling join straight away, so its
        // events keep being served while the worker reads.
        while (!done)
            pool_->event_pump().wait(std::chrono::milliseconds(50));
        worker.join();
        list_clear(list);
        return us;
    };
    MemoryList memory;
    const double window_us = per_op(*window.list);
    const double memory_us = per_op(memory);
    std::printf("list read from a worker: window %.1f us, in-memory %.2f us (%d reads)\n",
                window_us, memory_us, n);
}

void launch_rate(int n) {
    const auto start = Clock::now();
    // Each task's only work is calling task_done, so the time is the pool's own launching and
    // bookkeeping. The printed line gives 10 as the limit.
    pool_->start([](std::int32_t) { pool_->task_done(); }, 10, n);
    wait_idle();
    const double s = seconds_since(start);
    std::printf("empty tasks at limit 10: %d in %.2f s, %.0f launches/s\n", n, s, n / s);
}

// Window-thread CPU while the pool is full of sleeping tasks, how soon a freed
// slot is refilled, and how late a 5 ms timer is served meanwhile.
void waiting_costs(int sleep_ms) {
    // freed_at is set when task 1 finishes, and refill_us is task 11's start minus that time. It
    // stays -1 if task 11 did not run.
    std::atomic<long long> freed_at{0}, refill_us{-1};
    const auto origin = Clock::now();
    auto now_us = [origin] {
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin).count();
    };
    QTimer ticker;
    std::vector<double> lateness_ms;
    QElapsedTimer since_tick;
    ticker.setTimerType(Qt::PreciseTimer);
    // Each tick records how much the gap since the last tick exceeded 5 ms: a 5.8 ms gap logs 0.8,
    // and an early tick logs a negative value.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        lateness_ms.push_back(static_cast<double>(since_tick.nsecsElapsed()) / 1e6 - 5.0);
        since_tick.restart();
    });
    since_tick.start();
    ticker.start(5);
    const double cpu_before = thread_cpu_seconds();
    const auto start = Clock::now();
    // Tasks with index 1 to 10 sleep for sleep_ms + index ms, so task 1 ends first and frees the
    // first slot, which task 11 then takes. With sleep_ms 2000, task 1 sleeps 2001 ms and task 10
    // sleeps 2010 ms.
    pool_->start(
        [&, sleep_ms](std::int32_t index) {
            if (index == 11) refill_us = now_us() - freed_at;
            if (index <= 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms + index));
            if (index == 1) freed_at = now_us();
            pool_->task_done();
        },
        10, 11);
    // Wall and CPU time are taken as soon as start returns, so the CPU share covers only the time
    // spent inside start.
    const double wall = seconds_since(start);
    const double cpu = thread_cpu_seconds() - cpu_before;
    ticker.stop();
    wait_idle();
    double worst = 0, sum = 0;
    for (double l : lateness_ms) {
        worst = std::max(worst, l);
        sum += l;
    }
    std::printf(
        "10 tasks sleeping %d ms: window thread %.2f%% of a core over %.2f s; slot refilled %.2f "
        "ms after "
        "task_done; 5 ms timer late by %.2f ms on average, %.2f ms at worst (%zu ticks)\n",
        sleep_ms, 100.0 * cpu / wall, wall, static_cast<double>(refill_us) / 1000.0,
        lateness_ms.empty() ? 0.0 : sum / static_cast<double>(lateness_ms.size()), worst,
        lateness_ms.size());
}

// The pid in the name keeps concurrent runs apart. Lines cycle through the five numbers, each
// ending in CRLF.
std::string write_list(int rows, const std::string& name) {
    const std::string path = "/tmp/" + name + std::to_string(::getpid()) + ".txt";
    std::ofstream out(path, std::ios::binary);
    const char* numbers[] = {"GB/T50001-2010", "GB50016-2014", "JGJ/T98-2010", "GB/T1.1-2009",
                             "GB50045-1995"};
    for (int i = 0; i < rows; ++i)
        out << numbers[i % 5] << "\r\n";
    return path;
}

// The seam answers the file dialog with path, so clicking 按钮2 needs no user. The time ends when
// click() returns.
double import_seconds(MainWindow& window, const std::string& path) {
    set_file_dialog_seam(
        [path](const QString&) { return std::optional<QString>(QString::fromStdString(path)); });
    const auto start = Clock::now();
    window.按钮2->click();
    return seconds_since(start);
}

// A list of `rows` different standards: a batch asks once per keyword, so
// only distinct keywords make every row cost a request.
std::string write_distinct_list(int rows) {
    // Lines are GB/T60000-2020, GB/T60001-2020 and so on. The same file serves all four runs and
    // is deleted after them.
    const std::string path = "/tmp/batch" + std::to_string(::getpid()) + ".txt";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < rows; ++i)
        out << "GB/T" << 60000 + i << "-2020\r\n";
    return path;
}

void batch_runs(MainWindow& window, search_site::SearchSite& site, int rows) {
    const std::string path = write_distinct_list(rows);
    for (int latency : {0, 20}) {
        site.set_latency(latency);
        for (const char* speed : {"2", "10"}) {
            // The list is imported again before each run, and only then are 编辑框3 and 按钮3 used.
            import_seconds(window, path);
            window.编辑框3->setText(speed);
            const auto start = Clock::now();
            window.按钮3->click();
            wait_idle();
            const double s = seconds_since(start);
            // The floor is one request after another at full latency: 1000 rows at 20 ms give 20
            // s, and the ratio to it is printed. At 0 ms the floor is 0, so ms per row is printed
            // instead.
            const double floor = rows * latency / 1000.0;
            std::printf(
                "batch of %d rows, latency %d ms, speed %s: %.2f s; floor %.2f s; %s\n", rows,
                latency, speed, s, floor,
                latency ? (std::to_string(s / floor).substr(0, 5) + "x the floor").c_str()
                        : (std::to_string(s * 1000.0 / rows).substr(0, 5) + " ms per row").c_str());
        }
    }
    std::remove(path.c_str());
}

void import_filter_memory(MainWindow& window, int import_rows, int filter_rows) {
    // Taken before the list file is written and imported, so the difference covers the imported
    // rows and the filled columns.
    const long rss_before = rss_kib();
    const std::string big = write_list(import_rows, "import");
    const double s = import_seconds(window, big);
    std::printf("import of %d lines: %.3f s\n", import_rows, s);
    // Columns 2 to 4 are filled in every row so that the figure is for rows with all five columns
    // set.
    for (int r = 0; r < import_rows; ++r) {
        list_set_cell(*window.list, r, 2, status_newer_edition());
        list_set_cell(*window.list, r, 3, "GB/T 50001-2017");
        list_set_cell(*window.list, r, 4, GBK("房屋建筑制图统一标准"));
    }
    // Lets pending events run before RSS is read.
    QCoreApplication::processEvents();
    std::printf(
        "memory with %d rows, all five columns filled: %.1f MB above the empty window (%.1f MB in "
        "all)\n",
        import_rows, static_cast<double>(rss_kib() - rss_before) / 1024.0,
        static_cast<double>(rss_kib()) / 1024.0);
    std::remove(big.c_str());

    list_clear(*window.list);
    for (int r = 0; r < filter_rows; ++r) {
        list_add_row(*window.list, std::to_string(r + 1));
        // Odd rows get status_unknown and even rows status_current_edition, so each status holds
        // half the rows. The count printed afterwards is what remains after 按钮4.
        list_set_cell(*window.list, r, 2, r % 2 ? status_unknown() : status_current_edition());
    }
    const auto start = Clock::now();
    window.按钮4->click();
    wait_idle();
    std::printf("filter over %d rows, every other one matching: %.2f s, %d rows left\n",
                filter_rows, seconds_since(start), list_row_count(*window.list));
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 means a QT_QPA_PLATFORM already set by the caller is kept.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // --quick counts only as the first argument. It cuts most counts by ten and the sleep from
    // 2000 to 500 ms.
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    QApplication application(argc, argv);
    search_site::SearchSite site;
    auto window = start_program(site.host());
    // Must be set before any measurement, because every helper reaches the pool through pool_.
    pool_ = &window->runtime->pool();
    window->选择夹1->setCurrentIndex(1);

    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    // All steps share one window. import_filter_memory runs last because it leaves the window's
    // list filled.
    list_operation_cost(*window, quick ? 2000 : 20000);
    launch_rate(quick ? 1000 : 10000);
    waiting_costs(quick ? 500 : 2000);
    batch_runs(*window, site, quick ? 100 : 1000);
    import_filter_memory(*window, quick ? 10000 : 100000, quick ? 1000 : 10000);
    std::fflush(stdout);
    // _Exit runs no destructors or atexit handlers, so the window, pool and site are not torn
    // down; that is why stdout is flushed by hand just before.
    std::_Exit(0);
}
