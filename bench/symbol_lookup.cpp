// Symbol look-ups as the packet decoder makes them: one per position report.
#include "tessaly/Symbol.hpp"

#include <benchmark/benchmark.h>

namespace {

using tessaly::Symbol;

void lookupEveryCode(benchmark::State& state, char32_t table) {
    Symbol::lookupSymbol(table, U'>');  // the one-time build is not measured
    for (auto _ : state) {
        for (char32_t code = U'!'; code <= U'~'; ++code) {
            benchmark::DoNotOptimize(Symbol::lookupSymbol(table, code));
        }
    }
    state.SetItemsProcessed(state.iterations() * 94);
}

void BM_LookupPrimary(benchmark::State& state) { lookupEveryCode(state, U'/'); }
void BM_LookupAlternate(benchmark::State& state) { lookupEveryCode(state, U'\\'); }
// A new instance per look-up: the one allocation an overlay costs.
void BM_LookupOverlay(benchmark::State& state) { lookupEveryCode(state, U'5'); }

void BM_LookupCombined(benchmark::State& state) {
    Symbol::lookupSymbol("/>");
    for (auto _ : state) benchmark::DoNotOptimize(Symbol::lookupSymbol("/>"));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LookupPrimary);
BENCHMARK(BM_LookupAlternate);
BENCHMARK(BM_LookupOverlay);
BENCHMARK(BM_LookupCombined);

}  // namespace
