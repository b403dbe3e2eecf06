// Feeds arbitrary sample blocks to the demodulator at every common rate, with
// and without emphasis: nothing may crash, hang or misreport. Every frame it
// delivers must carry a check sequence that verified, and the carrier
// notifications must alternate on and off.
//
// Input: one byte of settings (rate, emphasis), one of block size, then the
// samples as raw single-precision floats.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "tessaly/io/codecs/GoertzelDemodulator.hpp"
#include "tessaly/platform/Log.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

struct Checker : tessaly::ChannelDelegate {
    bool carrier = false;
    int64_t frames = 0;
    void willReceive() override {
        check(!carrier);
        carrier = true;
    }
    void cancelReceive() override {
        check(carrier);
        carrier = false;
    }
    void didReceive(const tessaly::Bytes& data) override {
        check(!data.empty() && data.size() + 2 < tessaly::AX25Packet::MAX_FRAME_SIZE);
        ++frames;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        tessaly::log::logger().set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size < 2) return 0;
    constexpr double kRates[] = {8000, 11025, 16000, 22050, 44100, 48000, 96000, 12345.6};
    const double rate = kRates[data[0] & 7];
    const bool emphasis = data[0] & 8;
    const std::size_t block = 4 * (1 + data[1] * 7u);
    data += 2;
    size -= 2;

    auto checker = std::make_shared<Checker>();
    tessaly::GoertzelDemodulator demodulator(checker, std::nullopt, rate, emphasis);
    for (std::size_t start = 0; start < size; start += block) {
        const std::size_t count = size - start < block ? size - start : block;
        demodulator.processBuffer(data + start, static_cast<uint32_t>(count));
    }
    check(demodulator.decodeCount() == checker->frames);
    check(demodulator.dataCarrier() == checker->carrier);
    return 0;
}
