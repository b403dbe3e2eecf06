// Placeholder definitions so the packet dispatch links. The positions and
// timestamps codec replaces this whole file: plain and compressed positions,
// timestamps, the Maidenhead beacon, altitude and DAO, as declared in the
// "Positions and timestamps" section of APRSPacket.hpp. Nothing else defines
// these members.

#include "tessaly/APRSPacket.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"

namespace tessaly {

namespace {
[[noreturn]] void notYet() { throw ParsingError::unsupportedFeature("Position decoding is not available"); }
[[noreturn]] void notYetEncoding() { throw EncodingError::incorrectState("Position encoding is not available"); }
}  // namespace

void APRSPacket::decodePosition(BufferCursor&, bool) { notYet(); }
void APRSPacket::decodeTimestamp(BufferCursor&) { notYet(); }
void APRSPacket::decodeMaidenheadBeacon(BufferCursor&) { notYet(); }
void APRSPacket::decodeAltitude(std::string_view) {}
void APRSPacket::decodeDAO(std::string_view) {}
void APRSPacket::encodePosition(Bytes&, bool) { notYetEncoding(); }
void APRSPacket::encodeTimestamp(Bytes&) const { notYetEncoding(); }
void APRSPacket::encodeLatitude(Bytes&) const { notYetEncoding(); }
void APRSPacket::encodeLongitude(Bytes&) const { notYetEncoding(); }
void APRSPacket::encodeCompressedPosition(Bytes&) const { notYetEncoding(); }
void APRSPacket::encodeCompressedExtension(Bytes&) const { notYetEncoding(); }
int APRSPacket::encodeAltitude(Bytes&) const { notYetEncoding(); }

}  // namespace tessaly
