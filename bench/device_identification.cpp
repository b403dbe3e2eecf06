// Cost of identifying the sending device of one packet against the shipped
// catalogue: by destination call (every packet) and by Mic-E type code and
// status text (Mic-E packets). Also shows what a plain walk of the ordered
// list would cost, the work the index saves.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "tessaly/DeviceCatalogue.hpp"

namespace {

using tessaly::DeviceCatalogue;

// Times device identification against DeviceCatalogue::shared() three ways. identifyToCall is
// called for each of 27 fixed destination calls. The same lookup is then done by scanning
// toCallDevices() in order and taking the first device whose matches() accepts the call. Finally,
// identifyMicE is called on eight type/text pairs. Each inner call counts as one item, so items
// per second compare directly between the index and the scan. The destination list includes two
// calls with an SSID.
const std::vector<std::string>& destinations() {
    static const std::vector<std::string> list = {
        "APRS",   "APDR16",   "APK102",  "APK003-1", "APX219", "APN391", "APMI06", "APLRG1", "APZ186",
        "SSSPPP", "T2SP0W-2", "APOT30",  "APRX28",   "APU25N", "APWW11", "BEACON", "ID",     "APAGW",
        "APGO01", "APT311",   "APNU3B",  "APBPQ1",   "APE32L", "APLT00", "APMI04", "SX4QPW", "APDW17",
    };
    return list;
}

void IdentifyByDestination(benchmark::State& state) {
    const auto& catalogue = DeviceCatalogue::shared();
    const auto& list = destinations();
    for (auto _ : state) {
        // Only the raw pointer is kept, so the timing covers the lookup and not any handling of
        // the returned owner.
        for (const auto& destination : list) benchmark::DoNotOptimize(catalogue.identifyToCall(destination).get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}

void IdentifyByDestinationLinearWalk(benchmark::State& state) {
    const auto& catalogue = DeviceCatalogue::shared();
    const auto& list = destinations();
    for (auto _ : state) {
        for (const auto& destination : list) {
            const tessaly::Device* found = nullptr;
            // Stops at the first device in list order whose matches() accepts the call. A call
            // that no device accepts costs a walk of the whole list, so the scan's cost depends on
            // where matches sit.
            for (const auto& device : catalogue.toCallDevices()) {
                if (device->matches(destination)) {
                    found = device.get();
                    break;
                }
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}

void IdentifyMicEStatusText(benchmark::State& state) {
    const auto& catalogue = DeviceCatalogue::shared();
    // Covers several type characters, a pair with a blank type and empty text, and texts with and
    // without trailing suffix characters.
    static const std::array<std::pair<std::string, std::string>, 8> texts{{
        {"`", "On my way home_%"}, {"`", "Mobile_\""}, {">", "Hello="}, {"]", "Mobile="},
        {"'", "Tracker|3"},        {"`", "QRV 145.500"}, {" ", ""},    {">", "Handheld"},
    }};
    for (auto _ : state) {
        for (const auto& [type, text] : texts) benchmark::DoNotOptimize(catalogue.identifyMicE(type, text).get());
    }
    // Eight pairs per iteration, so items are iterations × 8.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}

}  // namespace

BENCHMARK(IdentifyByDestination);
BENCHMARK(IdentifyByDestinationLinearWalk);
BENCHMARK(IdentifyMicEStatusText);
