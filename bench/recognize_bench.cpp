// Recognizing numbers in 100,000 copied reference lines, beside the import's
// own work on the same lines (cutting the text into one Text per line), which
// recognition should cost at most twice.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "numbers/recognize.h"
#include "text/gbk.h"
#include "text/text.h"

namespace {

constexpr int kLines = 100000;

// The shapes references take when copied from design documents and registers.
std::string make_text() {
    const std::vector<std::string> shapes = {
        GBK("《建筑设计防火规范》GB 50016-2014（2018年版）"),
        GBK("ＧＢ５０００９－２０１２"),
        GBK("GB/T 50001－2017 房屋建筑制图统一标准"),
        "GB/T50001-2010",
        GBK("1. GB 50009-2012\t建筑结构荷载规范"),
        GBK("2、JGJ/T 3-2010 高层建筑混凝土结构技术规程"),
        GBK("[3] GB 50011-2010(2016年版)《建筑抗震设计规范》"),
        GBK("①T/CECS 10-2019、DB11/T 1234-2015，JTG/T B02-01-2008"),
        GBK("本工程执行第3.2.1条及表4的规定"),
        GBK("GB50016—2014；GB 50222-2017；GBJ 16-87"),
    };
    std::string text;
    for (int i = 0; i < kLines; ++i)
        text += shapes[static_cast<std::size_t>(i) % shapes.size()] + "\r\n";
    return text;
}

const std::string& pasted_text() {
    static const std::string text = make_text();
    return text;
}

// One Text per line, CR LF or LF, as the text list import makes them.
std::vector<text::Text> split_lines(std::string_view s) {
    std::vector<text::Text> lines;
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t end = s.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = s.size();
        lines.emplace_back(s.substr(pos, end - pos));
        pos = end;
        if (pos < s.size() && s[pos] == '\r') ++pos;
        if (pos < s.size() && s[pos] == '\n') ++pos;
    }
    return lines;
}

void BM_ImportSplitBaseline(benchmark::State& state) {
    const std::string& s = pasted_text();
    for (auto _ : state)
        benchmark::DoNotOptimize(split_lines(s));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

void BM_RecognizeEachLine(benchmark::State& state) {
    const std::string& s = pasted_text();
    const std::vector<text::Text> lines = split_lines(s);
    std::size_t numbers = 0;
    for (auto _ : state) {
        numbers = 0;
        for (const text::Text& line : lines) {
            const auto found = numbers::recognize(line);
            numbers += found.size();
            benchmark::DoNotOptimize(found.data());
        }
    }
    state.counters["numbers"] = static_cast<double>(numbers);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

void BM_RecognizeWholeText(benchmark::State& state) {
    const std::string& s = pasted_text();
    for (auto _ : state)
        benchmark::DoNotOptimize(numbers::recognize(s));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

BENCHMARK(BM_ImportSplitBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeEachLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeWholeText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
