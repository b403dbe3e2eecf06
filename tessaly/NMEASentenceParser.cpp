/*
 * Holds the installed parser in one function-local slot whose mutex guards both reading and
 * replacing it.
 */
#include "tessaly/NMEASentenceParser.hpp"

#include <mutex>

namespace tessaly {

namespace {
struct Slot {
    std::mutex mutex;
    std::shared_ptr<const NMEASentenceParser> parser;
};
Slot& slot() {
    static Slot s;
    return s;
}
}  // namespace

std::shared_ptr<const NMEASentenceParser> NMEASentenceParser::installed() {
    std::lock_guard lock(slot().mutex);
    // The returned copy keeps a parser alive after a later install replaces it.
    return slot().parser;
}

void NMEASentenceParser::install(std::shared_ptr<const NMEASentenceParser> parser) {
    std::lock_guard lock(slot().mutex);
    slot().parser = std::move(parser);
}

}  // namespace tessaly
