// Placeholder definitions so the packet dispatch links. The objects, items and
// relayed-packets codec replaces this whole file, as declared in the "Objects,
// items, relayed packets" section of APRSPacket.hpp.

#include "tessaly/APRSPacket.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"

namespace tessaly {

namespace {
[[noreturn]] void notYet() { throw ParsingError::unsupportedFeature("Object decoding is not available"); }
[[noreturn]] void notYetEncoding() { throw EncodingError::incorrectState("Object encoding is not available"); }
}  // namespace

void APRSPacket::decodeObject(BufferCursor&) { notYet(); }
void APRSPacket::decodeItem(BufferCursor&) { notYet(); }
void APRSPacket::decodeThirdParty(BufferCursor&) { notYet(); }
void APRSPacket::encodeObject(Bytes&) { notYetEncoding(); }
void APRSPacket::encodeItem(Bytes&) { notYetEncoding(); }
void APRSPacket::encodeThirdParty(Bytes&) { notYetEncoding(); }

}  // namespace tessaly
