// Cost of a word lookup: English (a copy) and Arabic (shaped on every call),
// and of shaping a longer two-line text.
#include <benchmark/benchmark.h>

#include "language/multiLang.h"
#include "platform/services/text_shaper.h"

namespace {

using mivrel::multiLang;

void BM_LangEnglish(benchmark::State& state) {
    multiLang lang;
    lang.langint = 0;
    for (auto _ : state) benchmark::DoNotOptimize(lang.Lang("notif2"));
}
BENCHMARK(BM_LangEnglish);

void BM_LangArabic(benchmark::State& state) {
    multiLang lang;
    lang.langint = 1;
    for (auto _ : state) benchmark::DoNotOptimize(lang.Lang("notif2"));
}
BENCHMARK(BM_LangArabic);

void BM_ShapeTwoLines(benchmark::State& state) {
    const std::string text = "مطاردة البوليس الغيت - خسرت $200\nانت هربت من البوليس - كسبت $500";
    for (auto _ : state) benchmark::DoNotOptimize(mivrel::shapeArabic(text));
}
BENCHMARK(BM_ShapeTwoLines);

}  // namespace

BENCHMARK_MAIN();
