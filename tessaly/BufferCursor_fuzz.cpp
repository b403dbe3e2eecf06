// Drives a cursor over arbitrary bytes with an arbitrary sequence of reads,
// seeks, marks and writes: nothing may crash, and every read keeps the
// cursor's promises about what it returns and where it leaves the position.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"

namespace {

using tessaly::BufferCursor;
using Position = BufferCursor::Position;

// Aborts rather than asserting, so the fuzzer reports a broken promise as a crash even in builds
// where assert is compiled out.
void check(bool condition) {
    if (!condition) std::abort();
}

// Where the end rule may leave a bulk read: on a byte, or 0 when empty.
bool onAByte(const BufferCursor& c) { return c.position() >= 0 && c.position() <= std::max<Position>(c.count() - 1, 0); }

void step(BufferCursor& c, FuzzedDataProvider& in) {
    const Position before = c.position();
    // n is drawn before the operation is chosen, in 0 to 12, so reads often run past the end of
    // buffers of up to 64 bytes.
    const Position n = in.ConsumeIntegralInRange<Position>(0, 12);
    switch (in.ConsumeIntegralInRange<int>(0, 22)) {
        case 0: {
            auto b = c.next();
            check(b ? c.position() == before + 1 : c.position() == before);
            break;
        }
        // Reached only when nextByte() did not throw; a throw skips the check and is caught in the
        // loop.
        case 1: c.nextByte(); check(c.position() == before + 1); break;
        case 2: c.peekNext(); check(c.position() == before); break;
        case 3: check(static_cast<Position>(c.nextBytes(n).size()) <= n); check(onAByte(c)); break;
        case 4: {
            const auto text = c.nextChars(n, in.ConsumeBool());
            // Empty text means nothing was left or nothing was asked for, and both leave the
            // position alone.
            check(text.empty() ? c.position() == before : onAByte(c));
            break;
        }
        case 5: check(c.peekChars(n).size() >= static_cast<std::size_t>(n)); check(c.position() == before); break;
        case 6: {
            const auto field = c.stringUntil(in.ConsumeBytesAsString(in.ConsumeIntegralInRange<int>(0, 3)));
            // A returned field means the read moved past its start, to at most one past the end of
            // the data.
            if (field) check(c.position() > before && c.position() <= c.count() + 1);
            break;
        }
        case 7: c.skipChars(tessaly::ByteCharSet::whitespacesAndNewlines()); break;
        case 8: c.remaining(); check(onAByte(c)); break;
        case 9: c.remainingString(); check(onAByte(c)); break;
        case 10: c.nextHexEncodedUInt8(); break;
        case 11: c.nextHexEncodedInt16(); break;
        case 12: c.next<uint32_t>(); check(onAByte(c)); break;
        case 13: c.nextDouble(); check(onAByte(c)); break;
        case 14: c.seek(in.ConsumeIntegral<Position>()); check(onAByte(c)); break;
        case 15: c.rewind(in.ConsumeIntegral<Position>()); check(onAByte(c)); break;
        case 16: c.mark(); break;
        case 17: c.rewind(); break;
        case 18: c.clearMark(); break;
        case 19: c.write(in.ConsumeBytes<uint8_t>(n)); check(c.position() == before); break;
        // Lets the position fall a little outside the buffer on both sides, which every read must
        // treat as the end.
        case 20: c.setPosition(in.ConsumeIntegralInRange<Position>(-3, c.count() + 3)); break;
        // Includes 3, a value outside the enum, which next() reads as big-endian like every value
        // other than littleEndian.
        case 21: c.setByteOrder(static_cast<tessaly::ByteOrder>(in.ConsumeIntegralInRange<int>(0, 3))); break;
        case 22: c.hasMoreData(); c.peekChar(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 64));
    // bytes lives until the function returns, so a borrowing cursor can read it for the whole
    // loop.
    BufferCursor cursor = in.ConsumeBool() ? BufferCursor::borrowing(bytes) : BufferCursor(bytes);
    for (int i = 0; i < 64 && in.remaining_bytes() > 0; ++i) {
        try {
            step(cursor, in);
        } catch (const tessaly::ParsingError& e) {
            using Case = tessaly::ParsingError::Case;
            // Only these two error cases may come out of a read; any other exception is not caught
            // and ends the run.
            check(e.errorCase() == Case::noMoreBytes || e.errorCase() == Case::conversionError);
        }
    }
    return 0;
}
