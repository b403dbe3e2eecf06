// Call-sign parsing sits on the packet decoder's hot path: every packet has a
// source, a destination and up to eight path entries. These figures show the
// cost per address in each direction.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "tessaly/Callsign.hpp"

using tessaly::Callsign;

namespace {

// Six micro-benchmarks of Callsign: parsing text, decoding and encoding the AX.25 address form,
// description(), looksLikeCallsign and hash(). The parsing, decoding and check benchmarks rotate
// through four texts: one with an SSID, one with an SSID and '*', one without an SSID and one with
// a two-digit SSID. Their timings therefore average over these shapes. The other three use a
// single fixed call sign. Every result goes through DoNotOptimize and counts as one item.
const std::array<std::string, 4> kTexts = {"N0CALL-9", "WIDE2-1*", "APORV1", "DL1ABC-15"};

void BM_FromText(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        // i++ & 3 cycles the index 0, 1, 2, 3, 0, … without a modulo; this only stays in range
        // because kTexts has exactly four entries.
        Callsign c(kTexts[i++ & 3]);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FromText);

void BM_FromAX25bytes(benchmark::State& state) {
    // The four addresses are encoded before the loop, so only fromAX25bytes is timed; they come
    // from the same texts as BM_FromText, making the two directions comparable.
    const std::array<Callsign::AX25Address, 4> addresses = {
        Callsign(kTexts[0]).toAX25bytes(), Callsign(kTexts[1]).toAX25bytes(), Callsign(kTexts[2]).toAX25bytes(),
        Callsign(kTexts[3]).toAX25bytes()};
    std::size_t i = 0;
    for (auto _ : state) {
        Callsign c = Callsign::fromAX25bytes(addresses[i++ & 3], true);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FromAX25bytes);

void BM_ToAX25bytes(benchmark::State& state) {
    // The starred "WIDE2-1*" text is used here and in BM_Description.
    const Callsign c(kTexts[1]);
    for (auto _ : state) benchmark::DoNotOptimize(c.toAX25bytes());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToAX25bytes);

void BM_Description(benchmark::State& state) {
    const Callsign c(kTexts[1]);
    for (auto _ : state) benchmark::DoNotOptimize(c.description());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Description);

void BM_LooksLikeCallsign(benchmark::State& state) {
    std::size_t i = 0;
    // Each call gets a text that does parse as a Callsign elsewhere, so this times the check on
    // accepted input only.
    for (auto _ : state) benchmark::DoNotOptimize(Callsign::looksLikeCallsign(kTexts[i++ & 3]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LooksLikeCallsign);

void BM_Hash(benchmark::State& state) {
    // A single value is hashed every time, so repeated identical input may favour caches.
    const Callsign c(kTexts[0]);
    for (auto _ : state) benchmark::DoNotOptimize(c.hash());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Hash);

}  // namespace
