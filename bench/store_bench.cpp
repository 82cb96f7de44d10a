// The answer store at the size of years of monthly checks: one fresh_answer
// look-up among 1,000,000 stored answers (three page rows each), the cost of
// keeping one answer in its own transaction, and of opening (with its
// integrity check). The large store is built once and kept for later runs:
// STDCHECK_STORE_BENCH names its file (default under /tmp).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "store/store.h"
#include "text/gbk.h"

namespace {

constexpr int kAnswers = 1'000'000;
constexpr std::int64_t kAskedAt = 1'800'000'000;
constexpr std::int64_t kDay = 24 * 3600;

std::string keyword(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "GB/T %07d", i);
    return text;
}

store::Answer answer(const std::string& keyword, std::int64_t asked_at) {
    store::Answer a;
    a.keyword = keyword;
    a.asked_at = asked_at;
    a.http_status = 200;
    a.url = "http://std.example/search?keyword=" + keyword + "&page=1";
    const std::string title = GBK("房屋建筑制图统一标准");
    const std::string publisher = GBK("中华人民共和国住房和城乡建设部");
    a.rows = {{keyword + "-2017", title, "2017-09-27", publisher, GBK("现行")},
              {keyword + "-2010", title, "2010-08-18", publisher, GBK("被代替")},
              {keyword + "-2001", title, "2001-11-01", publisher, GBK("废止")}};
    return a;
}

std::string large_store_path() {
    const char* chosen = std::getenv("STDCHECK_STORE_BENCH");
    return chosen != nullptr && *chosen != '\0'
               ? chosen
               : "/tmp/stdcheck-store-bench/answers-" + std::to_string(kAnswers) + ".sqlite";
}

// Builds the large store unless a complete one is already there; a marker
// written last tells a finished build from one stopped midway.
const std::string& large_store() {
    static const std::string path = [] {
        const std::string at = large_store_path();
        const std::string done_marker = at + ".complete";
        if (access(done_marker.c_str(), F_OK) == 0) return at;
        std::filesystem::remove(at);
        std::fprintf(stderr, "building %s with %d answers...\n", at.c_str(), kAnswers);
        store::Store::Opened opened = store::Store::open(at);
        if (!opened.store) {
            std::fprintf(stderr, "%s\n", opened.message.c_str());
            std::exit(1);
        }
        for (int i = 0; i < kAnswers; ++i) {
            if (!opened.store->put_answer(answer(keyword(i), kAskedAt + i % 3600))) {
                std::fprintf(stderr, "%s\n", opened.store->message().c_str());
                std::exit(1);
            }
        }
        opened.store.reset();
        std::ofstream(done_marker) << kAnswers << "\n";
        return at;
    }();
    return path;
}

double file_size(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) : 0;
}

std::unique_ptr<store::Store> open_or_exit(const std::string& path) {
    store::Store::Opened opened = store::Store::open(path);
    if (!opened.store) {
        std::fprintf(stderr, "%s\n", opened.message.c_str());
        std::exit(1);
    }
    return std::move(opened.store);
}

// Keywords in a random order, so the look-ups do not walk the index in order.
std::vector<std::string> shuffled_keywords(int count) {
    std::vector<std::string> keywords;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pick(0, kAnswers - 1);
    for (int i = 0; i < count; ++i)
        keywords.push_back(keyword(pick(random)));
    return keywords;
}

void BM_FreshAnswerHit(benchmark::State& state) {
    const std::string& path = large_store();
    auto s = open_or_exit(path);
    const auto keywords = shuffled_keywords(1 << 16);
    std::size_t i = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto found = s->fresh_answer(keywords[i++ & 0xFFFF], kAskedAt + kDay, kDay);
        if (!found) state.SkipWithError("a stored answer was not found");
        rows += found ? found->rows.size() : 0;
    }
    benchmark::DoNotOptimize(rows);
    state.counters["file_bytes_per_answer"] = file_size(path) / kAnswers;
    state.counters["file_MB"] = file_size(path) / 1e6;
}

// An unknown keyword, and a known one past the age: both answer "ask the site".
void BM_FreshAnswerMiss(benchmark::State& state) {
    auto s = open_or_exit(large_store());
    const auto keywords = shuffled_keywords(1 << 16);
    const bool known = state.range(0) == 1;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& k = keywords[i++ & 0xFFFF];
        const auto found = known ? s->fresh_answer(k, kAskedAt + 30 * kDay, kDay)
                                 : s->fresh_answer(k + "X", kAskedAt + kDay, kDay);
        if (found) state.SkipWithError("an answer was reused that should not be");
    }
    state.SetLabel(known ? "known keyword, too old" : "unknown keyword");
}

// One answer kept in its own transaction, as a batch keeps them.
void BM_PutAnswer(benchmark::State& state) {
    const std::string folder = "/tmp/stdcheck-store-bench/put-" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    auto s = open_or_exit(folder + "/answers.sqlite");
    int i = 0;
    for (auto _ : state) {
        if (!s->put_answer(answer(keyword(i++), kAskedAt))) state.SkipWithError("write failed");
    }
    s.reset();
    std::filesystem::remove_all(folder);
}

// Opening checks the whole file (PRAGMA quick_check), so it grows with the store.
void BM_OpenLargeStore(benchmark::State& state) {
    const std::string& path = large_store();
    for (auto _ : state)
        benchmark::DoNotOptimize(open_or_exit(path));
}

}  // namespace

BENCHMARK(BM_FreshAnswerHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreshAnswerMiss)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenLargeStore)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
