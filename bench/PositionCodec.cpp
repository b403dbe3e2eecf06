// Position and timestamp fields: decoding runs for most received packets, so
// it has to stay far below a microsecond.

#include "tessaly/APRSPosition.hpp"
#include "tessaly/APRSTimestamp.hpp"
#include "tessaly/BufferCursor.hpp"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Times reading and writing APRS position fields and building a timestamp. readPosition is the
// shared body of the two read benchmarks: per iteration it makes a cursor over the given text,
// passes it to readAPRSPosition and counts one item. The two write benchmarks reuse one buffer
// reserved to 64 bytes and cleared each pass. As long as the output fits, the timed work is
// formatting rather than allocation. All five are registered together at the end of the namespace.
void readPosition(benchmark::State& state, std::string_view wire) {
    for (auto _ : state) {
        auto cursor = tessaly::BufferCursor::borrowing(wire);
        benchmark::DoNotOptimize(tessaly::readAPRSPosition(cursor));
    }
    state.SetItemsProcessed(state.iterations());
}

// Uncompressed form: latitude, table '/', longitude, symbol code '-', then comment text that the
// reader must leave unconsumed.
void BM_ReadPlainPosition(benchmark::State& state) { readPosition(state, "4903.50N/07201.75W-Test comment"); }
// Compressed form of the same layout, followed by the same comment text.
void BM_ReadCompressedPosition(benchmark::State& state) { readPosition(state, "/5L!!<*e7>7P[Test comment"); }

void BM_MakeTimestamp(benchmark::State& state) {
    // The clock and the time zone are read once before the loop, so only makeAPRSTimestamp with
    // fixed arguments is timed.
    const auto now = std::chrono::system_clock::now();
    const auto& zone = tessaly::TimeZone::current();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tessaly::makeAPRSTimestamp("092345", 'z', 0, now, zone));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WritePlainPosition(benchmark::State& state) {
    tessaly::Bytes out;
    out.reserve(64);
    for (auto _ : state) {
        out.clear();
        // 49.058333 and -72.029166 degrees are about 49°03.50' N and 72°01.75' W, the position
        // used by the plain read input.
        tessaly::appendLatitude(out, 49.058333);
        out.push_back('/');
        tessaly::appendLongitude(out, -72.029166);
        out.push_back('-');
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WriteCompressedPosition(benchmark::State& state) {
    tessaly::Bytes out;
    out.reserve(64);
    for (auto _ : state) {
        out.clear();
        // Position and course/speed are appended in this order into the same buffer, with "/" and
        // ">" as the symbol table and code.
        tessaly::appendCompressedPosition(out, 49.5, -72.75, "/", ">");
        tessaly::appendCompressedCourseSpeed(out, 88, 18.52);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ReadPlainPosition);
BENCHMARK(BM_ReadCompressedPosition);
BENCHMARK(BM_MakeTimestamp);
BENCHMARK(BM_WritePlainPosition);
BENCHMARK(BM_WriteCompressedPosition);

}  // namespace
