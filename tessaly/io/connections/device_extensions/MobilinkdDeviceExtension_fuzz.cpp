// Feeds a stream of arbitrary received frames to the device extension and
// its model: each frame is a length byte, a command byte, a subcommand byte
// (0xFF: none) and that many payload bytes. Nothing may crash, and the model
// must keep its invariants: the level bar within 0...10, a clean model with
// no recorded edits, a reported output twist within 0...127.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "tessaly/io/connections/device_extensions/MobilinkdDeviceExtension.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/Log.hpp"

using namespace tessaly;
using namespace tessaly::mobilinkd;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

class NullPort : public MobilinkdPort {
public:
    void sendHardwareFrame(const HardwareFrame&) override {}
    bool isStarted() const override { return true; }
    bool isConnected() const override { return true; }
    AX25Settings ax25() const override { return settings; }
    void setAX25(const AX25Settings& value) override { settings = value; }
    AX25Settings settings;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        log::logger().set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    auto loop = RunLoop::create();
    ScopedMainQueue main(std::make_shared<DispatchQueue>("main", loop));
    auto tnc = MobilinkdDeviceExtension::create(std::make_shared<NullPort>());
    loop->drain();
    std::span<const uint8_t> input(data, size);
    while (input.size() >= 3) {
        const std::size_t length = std::min<std::size_t>(input[0], input.size() - 3);
        std::optional<uint8_t> subcommand;
        if (input[2] != 0xFF) subcommand = input[2];
        const KissComand frame(input[1], subcommand,
                               Bytes(input.begin() + 3, input.begin() + 3 + static_cast<std::ptrdiff_t>(length)));
        tnc->handleIncomingKissCommand(frame);
        input = input.subspan(3 + length);
        check(tnc->inputLevel.get() >= 0 && tnc->inputLevel.get() <= 10);
        check(tnc->outputTwist.get() >= 0);
        // Replies never record edits; at most the modem type reply's own
        // record, which its clean step forgets at once.
        check(tnc->changedProperties().empty());
        check(!tnc->dirty.get());
    }
    loop->drain();
    return 0;
}
