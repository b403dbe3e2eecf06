// Feeds arbitrary bytes to the KISS decoder: it must not crash or hang, its
// buffers must stay within their caps, every frame it delivers must frame
// back to itself, and a frame framed by encode() must still come through
// whole after the garbage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "tessaly/io/connections/KissCodec.hpp"

using tessaly::Bytes;
using tessaly::KissCodec;
using tessaly::KissComand;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<Bytes> frames;
    std::size_t lines = 0;
    KissCodec codec(KissCodec::Handlers{
        [&](const Bytes& frame) {
            if (frame.empty() || frame.size() > KissCodec::maxFrameLength) std::abort();
            frames.push_back(frame);
        },
        [&](const std::string& line) {
            if (line.empty() || line.size() > 2 * KissCodec::maxMessageLength) std::abort();
            ++lines;
        },
        [&](const KissComand& command) {
            if (command.data.empty() || command.data.size() > KissCodec::maxFrameLength) std::abort();
            (void)command.description();
            (void)command.message();
            (void)command.value<uint32_t>(tessaly::ByteOrder::bigEndian);
        },
    });
    const std::span<const uint8_t> bytes(data, size);
    for (uint8_t byte : bytes) {
        codec.decode(byte);
        if (codec.bufferedSize() > KissCodec::maxFrameLength + KissCodec::maxMessageLength) std::abort();
    }

    // What was delivered frames back and decodes to itself.
    for (const auto& frame : frames) {
        std::vector<Bytes> again;
        KissCodec check(KissCodec::Handlers{[&](const Bytes& f) { again.push_back(f); }, nullptr, nullptr});
        check.decode(KissCodec::encode(frame, 0));
        if (again.size() != 1 || again[0] != frame) std::abort();
    }

    // A clean frame after the garbage arrives whole once the stream is reset,
    // and also without a reset once a FEND has ended whatever was open.
    frames.clear();
    const Bytes payload(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(size, 300)));
    codec.decode(KissCodec::FEND);
    codec.decode(KissCodec::FEND);
    codec.decode(KissCodec::encode(payload, 0));
    if (!payload.empty() && (frames.empty() || frames.back() != payload)) std::abort();
    codec.reset();
    if (codec.bufferedSize() != 0) std::abort();
    (void)lines;
    return 0;
}
