// Whole batches over the window-less form against the stand-in site: the
// requests and connections a batch of 1,000 rows over 100 keywords takes, its
// wall time beside plain libcurl fetching the same 100 pages one after another
// over one connection, and a batch against a site that throttles.
// Usage: batch_bench [--quick]   (--quick: fewer rows and no throttled run)
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/batch_list.h"
#include "batch/list_lock.h"
#include "batch/runtime.h"
#include "batch/statuses.h"
#include "http/request_object.h"
#include "lookup/search.h"
#include "pool/worker_pool.h"
#include "text/codepage.h"
#include "tools/search_site/search_site.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// `keywords` standards, each with a current 2020 edition and an old 2010 one.
std::vector<search_site::Edition> fixtures(int keywords) {
    std::vector<search_site::Edition> out;
    for (int k = 1; k <= keywords; ++k) {
        const std::string serial = std::to_string(60000 + k);
        out.push_back({"GBT" + serial, "GB/T " + serial + "-2020", "标准 " + serial, "2020-01-01",
                       "部门", "现行"});
        out.push_back({"GBT" + serial, "GB/T " + serial + "-2010", "标准 " + serial, "2010-01-01",
                       "部门", "被代替"});
    }
    return out;
}

// `rows` numbers over `keywords` standards, editions alternating.
std::vector<text::Text> numbers(int rows, int keywords) {
    std::vector<text::Text> out;
    for (int r = 0; r < rows; ++r) {
        const int k = 1 + r % keywords;
        out.push_back("GB/T" + std::to_string(60000 + k) + (r % 2 ? "-2010" : "-2020"));
    }
    return out;
}

struct BatchFigures {
    double seconds = 0;
    std::size_t requests = 0;
    int connections = 0;
    int wrong = 0;  // rows whose status is not the one their edition has
};

BatchFigures run_batch(stdcheck::Runtime& runtime, search_site::SearchSite& site, int rows,
                       int keywords, int speed) {
    runtime.site().set_host(site.host());
    site.clear_requests();
    const int connections_before = site.connections();
    auto list = std::make_shared<stdcheck::MemoryList>();
    stdcheck::fill_list(*list, numbers(rows, keywords));
    const auto start = Clock::now();
    stdcheck::check_all_rows(runtime, list, speed);
    while (runtime.pool().running_count > 0)
        runtime.pool().event_pump().wait(std::chrono::milliseconds(5));
    BatchFigures f;
    f.seconds = seconds_since(start);
    f.requests = site.requests().size();
    f.connections = site.connections() - connections_before;
    for (int r = 0; r < rows; ++r) {
        const text::Text expected =
            r % 2 ? stdcheck::status_newer_edition() : stdcheck::status_current_edition();
        if (list->cell(r, stdcheck::kColumnStatus) != expected) ++f.wrong;
    }
    return f;
}

std::size_t drop_body(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// The floor: the same pages, one after another, over one connection.
double curl_same_pages(search_site::SearchSite& site, int keywords) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &drop_body);
    const auto start = Clock::now();
    for (int k = 1; k <= keywords; ++k) {
        const std::string url = "http://" + site.host() + "/s.jsp?keyword=GBT" +
                                std::to_string(60000 + k) + "&pageNum=1";
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_perform(easy);
    }
    const double seconds = seconds_since(start);
    curl_easy_cleanup(easy);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int rows = quick ? 200 : 1000;
    const int keywords = quick ? 20 : 100;
    stdcheck::Runtime runtime;

    for (int latency : {0, 20}) {
        search_site::SearchSite::Options options;
        options.latency_ms = latency;
        options.fixtures = fixtures(keywords);
        search_site::SearchSite site(options);
        for (const int speed : {2, 10}) {
            const double floor = curl_same_pages(site, keywords);
            const BatchFigures f = run_batch(runtime, site, rows, keywords, speed);
            std::printf(
                "latency %2d ms, speed %-2d: %d rows over %d keywords in %.3f s; %zu requests, "
                "%d connection(s), %d wrong; curl, same %d pages, one connection: %.3f s (%.3fx)\n",
                latency, speed, rows, keywords, f.seconds, f.requests, f.connections, f.wrong,
                keywords, floor, f.seconds / floor);
        }
    }

    if (!quick) {
        // Of every 6 searches, 2 are refused with 503 and Retry-After: 1.
        search_site::SearchSite::Options options;
        options.fixtures = fixtures(keywords);
        options.throttle = {6, 2, 503, 1};
        search_site::SearchSite site(options);
        const BatchFigures f = run_batch(runtime, site, rows, keywords, 2);
        std::printf(
            "throttled (2 of every 6 searches 503, Retry-After 1): %d rows in %.1f s; %zu "
            "requests, %d wrong\n",
            rows, f.seconds, f.requests, f.wrong);
    }
    std::fflush(stdout);
    std::_Exit(0);
}
