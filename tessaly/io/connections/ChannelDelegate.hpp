#pragma once

// What a channel (the modem's demodulator and modulator, a KISS or NMEA line
// codec) tells the connection that owns it. Every callback has an empty
// default, so a connection overrides only the ones its channels use.
// Callbacks come on the channel's own thread or queue.

#include "tessaly/Bytes.hpp"

#include <semaphore>
#include <string>

namespace tessaly {

class ChannelDelegate {
public:
    using TransmitSemaphore = std::counting_semaphore<>;

    virtual ~ChannelDelegate() = default;

    // The count the modem's transmit path signals and waits on to pace its
    // transmissions; none for a delegate that does not pace anything.
    virtual TransmitSemaphore* transmitSemaphore() { return nullptr; }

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
    // One complete text line outside the frames (a TNC's own text, an NMEA
    // sentence), without its line end.
    virtual void didReceiveMessage(const std::string& message) { (void)message; }
};

}  // namespace tessaly
