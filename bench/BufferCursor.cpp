// How fast the byte cursor walks typical packets: the TNC2 header split, an
// uncompressed position and a Peet Bros record of hexadecimal fields. Each
// iteration is one packet.

#include <benchmark/benchmark.h>

#include <string_view>

#include "tessaly/BufferCursor.hpp"

namespace {

using tessaly::BufferCursor;

// Three benchmarks, each walking one fixed input with a fresh BufferCursor per iteration and
// counting one item per iteration. The first splits a TNC2 line into header, position and comment.
// The second skips a five-character prefix, then sums hex-encoded fields until the data runs out.
// The third reads a 64-byte buffer as 32-bit words. Every extracted value passes through
// DoNotOptimize so the compiler cannot drop the reads. borrowing() is only given these static
// constants, which outlive every cursor.
constexpr std::string_view kTNC2 = "N0CALL-9>APORV1,WIDE1-1,WIDE2-1:!4903.50N/07201.75W-PHG5132 Test 001234";
// After the five-character prefix the rest is 52 characters, and some of its groups are dashes
// rather than hex digits.
constexpr std::string_view kUltimeter = "$ULTW0031003702CE0069----000086A00001----011901CC00000005";

void TNC2HeaderAndPosition(benchmark::State& state) {
    for (auto _ : state) {
        // The cursor is rebuilt each iteration so every pass starts at the first byte; a reused
        // cursor would sit at the end after the first pass.
        auto cursor = BufferCursor::borrowing(kTNC2);
        auto source = cursor.stringViewUntil(">");
        // The delimiter set ",:" lets the destination and each path entry end at either a comma or
        // the colon; this line has exactly two path entries before the colon.
        auto destination = cursor.stringViewUntil(",:");
        auto path1 = cursor.stringViewUntil(",:");
        auto path2 = cursor.stringViewUntil(",:");
        const uint8_t type = cursor.nextByte();
        // Latitude 4903.50N is read as two degree digits and two minute digits, the '.' is
        // skipped, then the two hundredths digits are read.
        auto degrees = cursor.nextChars(2);
        auto minutes = cursor.nextChars(2);
        cursor.nextByte();
        auto hundredths = cursor.nextChars(2);
        const uint8_t hemisphere = cursor.nextByte();
        const uint8_t table = cursor.nextByte();
        // Longitude 07201.75W has three degree digits, one more than latitude.
        auto lonDegrees = cursor.nextChars(3);
        auto lonMinutes = cursor.nextChars(2);
        cursor.nextByte();
        auto lonHundredths = cursor.nextChars(2);
        const uint8_t east = cursor.nextByte();
        const uint8_t code = cursor.nextByte();
        // The mark/rewind pair around the seven-character peek leaves the position at the start of
        // "PHG5132", so remainingView covers the PHG field plus the comment.
        cursor.mark();
        auto phg = cursor.peekChars(7);
        cursor.rewind();
        auto comment = cursor.remainingView();
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(destination);
        benchmark::DoNotOptimize(path1);
        benchmark::DoNotOptimize(path2);
        // The five single-byte fields are summed so one DoNotOptimize call keeps all of their
        // reads alive.
        benchmark::DoNotOptimize(type + hemisphere + table + east + code);
        benchmark::DoNotOptimize(degrees);
        benchmark::DoNotOptimize(minutes);
        benchmark::DoNotOptimize(hundredths);
        benchmark::DoNotOptimize(lonDegrees);
        benchmark::DoNotOptimize(lonMinutes);
        benchmark::DoNotOptimize(lonHundredths);
        benchmark::DoNotOptimize(phg);
        benchmark::DoNotOptimize(comment);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TNC2HeaderAndPosition);

void UltimeterHexFields(benchmark::State& state) {
    for (auto _ : state) {
        auto cursor = BufferCursor::borrowing(kUltimeter);
        cursor.nextChars(5);
        int sum = 0;
        while (cursor.hasMoreData()) sum += cursor.nextHexEncodedInt16();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(UltimeterHexFields);

void OwnedCopyAndTypedReads(benchmark::State& state) {
    // 64 bytes read four at a time gives 16 typed reads per pass.
    const tessaly::Bytes frame(64, 0x5A);
    for (auto _ : state) {
        // Built inside the loop, so whatever this constructor does with frame is timed together
        // with the reads.
        BufferCursor cursor(frame);
        uint64_t sum = 0;
        while (cursor.hasMoreData()) sum += cursor.next<uint32_t>();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OwnedCopyAndTypedReads);

}  // namespace
