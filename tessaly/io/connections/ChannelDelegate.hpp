#pragma once

// What a channel (the modem's demodulator and modulator, a line codec) tells
// the connection that owns it. Every callback has an empty default, so a
// connection overrides only the ones its channels use.

#include "tessaly/Bytes.hpp"

#include <string>

namespace tessaly {

class ChannelDelegate {
public:
    virtual ~ChannelDelegate() = default;

    // A transmission is about to be played: key the transmitter.
    virtual void willTransmit() {}
    // The transmission has been played.
    virtual void didTransmit() {}
    virtual void transmitFailed(const std::string& reason) { (void)reason; }

    // Something that may be a frame has begun to arrive.
    virtual void willReceive() {}
    // What began to arrive has ended without a frame.
    virtual void cancelReceive() {}
    // One verified frame (for the modem: addresses to information field,
    // without the check sequence).
    virtual void didReceive(const Bytes& data) { (void)data; }
};

}  // namespace tessaly
