// Feeds arbitrary bytes from a packet engine, cut into arbitrary pieces, to
// the AGW frame reader and to the reply readers: nothing may crash, no
// payload may exceed the cap, and a frame's payload always has the length its
// header announced.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "tessaly/Errors.hpp"
#include "tessaly/io/connections/AGWFrame.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    tessaly::AGWFrameReader reader;
    while (in.remaining_bytes() > 0) {
        const auto piece = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(1, 80));
        std::vector<tessaly::AGWFrame> frames;
        try {
            frames = reader.feed(piece);
        } catch (const tessaly::ParsingError&) {
            check(!reader.isReadingPayload());
            continue;
        } catch (const tessaly::ConnectionError&) {
            check(!reader.isReadingPayload());
            continue;
        }
        check(reader.bytesWanted() > 0);
        for (const auto& frame : frames) {
            const auto length = frame.payload ? frame.payload->size() : 0;
            check(length == frame.payloadLength);
            check(length <= tessaly::AGWFrameReader::MAX_PAYLOAD);
            check(frame.header().size() == tessaly::AGWFrame::HEADER_LENGTH);
            if (!frame.payload) continue;
            (void)tessaly::agw::parseVersion(*frame.payload);
            (void)tessaly::agw::parsePortList(*frame.payload);
            tessaly::AGWPort port("p");
            (void)tessaly::agw::applyPortCapabilities(port, *frame.payload);
        }
    }
    return 0;
}
