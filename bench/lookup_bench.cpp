// Lookups against the stand-in site on loopback, one after another over the
// connection the request routine keeps, at 0 ms and 20 ms of server latency;
// beside them the floor for the same pages: plain libcurl, one easy handle
// reused, fetching the same URLs one after another over one connection.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <vector>

#include "lookup/search.h"
#include "tools/search_site/search_site.h"

namespace {

// Cycled through, as a batch asks for different pages.
const std::vector<std::string> kKeywords = {"GBT50001", "GB50016",  "JGJT98",
                                            "GBT1.1",   "GBT50104", "GB50045"};

search_site::SearchSite::Options with_latency(const benchmark::State& state) {
    search_site::SearchSite::Options options;
    options.latency_ms = static_cast<int>(state.range(0));
    return options;
}

void BM_Lookup(benchmark::State& state) {
    search_site::SearchSite site(with_latency(state));
    lookup::Site lookup_site(site.host());
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup_site.lookup_standard(kKeywords[i++ % kKeywords.size()]));
    state.SetItemsProcessed(state.iterations());
    state.counters["connections"] = site.connections();
}

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

void BM_CurlOneHandle(benchmark::State& state) {
    search_site::SearchSite site(with_latency(state));
    std::vector<std::string> urls;
    for (const std::string& keyword : kKeywords)
        urls.push_back("http://" + site.host() + "/s.jsp?keyword=" + keyword + "&pageNum=1");
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &keep_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    std::size_t i = 0;
    for (auto _ : state) {
        body.clear();
        curl_easy_setopt(easy, CURLOPT_URL, urls[i++ % urls.size()].c_str());
        curl_easy_perform(easy);
        benchmark::DoNotOptimize(body.data());
    }
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations());
    state.counters["connections"] = site.connections();
}

BENCHMARK(BM_Lookup)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlOneHandle)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
