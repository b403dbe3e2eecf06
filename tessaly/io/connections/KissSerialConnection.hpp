#pragma once

// A KISS TNC on a serial device: a hardware TNC, a radio with a built-in
// TNC, a Bluetooth serial port. The device is opened in raw mode at `baud`
// (SerialChannel); every received byte goes through the KISS codec: data
// frames to the packet hub, text lines to the device extension, other frames
// to KissCodec::kissCommandReceived. Outgoing packets and commands are
// written as KISS frames.
//
// Threads. The connection's serial queue (labelled with its id) runs the
// reads, the decoding, the write completions and the channel's clean-up.
// Writes from any thread (the packet hub's queue, the main thread) are queued
// there too, so they reach the device in the order they were made. The
// lifecycle (start, stop, sleep, wake) runs on the caller's thread, normally
// the main thread, and never waits for the device.
//
// Lifecycle. A start resets the codec, opens the channel, starts reading,
// enables receiving and transmitting and initialises the device extension.
// A stop closes the channel; stopped is reached once its clean-up has run.
// When the device goes away or reports end of data, the connection stops
// itself; what the codec held of a frame cut off there is dropped. A
// connection running when the system sleeps starts again on wake when its
// device is still there.
//
// Stored keys, beside those of APRSConnection and the AX.25 settings:
//   "devicePath": text or null   the device file
//   "deviceExt": 0...3           the device extension's kind (required)
//   "baud": integer              bit/s; absent: 9600 (a new connection has 38400)

#include "tessaly/io/connections/APRSConnection.hpp"
#include "tessaly/io/connections/KissCodec.hpp"
#include "tessaly/io/connections/KissConnection.hpp"
#include "tessaly/io/connections/SerialChannel.hpp"
#include "tessaly/io/connections/device_extensions/KissDeviceExtension.hpp"
#include "tessaly/platform/DispatchQueue.hpp"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tessaly {

class KissSerialConnection : public APRSConnection, public KissConnection {
public:
    static constexpr int MIN_PACKET_SIZE = 1;
    static constexpr int newConnectionBaud = 38400;
    static constexpr int storedDefaultBaud = 9600;

    KissSerialConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager = nullptr);
    // Throws ConfigDecodingError for a missing or wrong "deviceExt" and what
    // the bases throw.
    explicit KissSerialConnection(const StoredObject& stored);
    ~KissSerialConnection() override;

    void encode(StoredObject& object) const override;
    std::string className() const override { return "KissSerialConnection"; }

    GuardedObservable<std::optional<std::string>> devicePath;
    GuardedObservable<int> baud{newConnectionBaud};

    // ---- KissConnection -------------------------------------------------------

    // Built on first use for the stored kind (a new connection: generic).
    std::shared_ptr<KissDeviceExtension> device() override;
    void setDevice(std::shared_ptr<KissDeviceExtension> device) override;
    // Only while started or starting (a device extension's initDevice() runs
    // during the start); otherwise logs "Trying to send command <cmd> to
    // connection in state <status>" at warning level and sends nothing.
    void sendCommand(const KissComand& command) override;

    // ---- Writing --------------------------------------------------------------

    // Writes ASCII text to the TNC as it is, outside KISS framing, after
    // `delay` on the connection's queue. Text with a non-ASCII character is
    // not sent at all. Start-up text is never held back (see holdTraffic()).
    void sendASCIICommand(const std::string& text, Duration delay = Duration::zero());
    // Holds packets and commands back for `duration` (a TNC switching modes),
    // then sends them in order. Start-up text still goes out meanwhile.
    void holdTraffic(Duration duration);
    // Queues bytes for the device, as they are; `willTransmit`: a packet
    // (counted once written) rather than a command. Dropped, with a log line,
    // without an open channel: writing never opens one.
    void write(Bytes encoded, bool willTransmit);
    // One AX.25 frame as a KISS data frame, while the channel is open.
    void send(const Bytes& data) override;

    const std::shared_ptr<DispatchQueue>& queue() const { return queue_; }

protected:
    void initChannel() override;
    void shutdownChannel() override;
    // The device file exists.
    bool isDevicePresent() const override;
    void onAprsPacketTransmit(const std::shared_ptr<APRSPacket>& packet) override;
    // To the device extension (on the connection's queue).
    void didReceiveMessage(const std::string& message) override;

private:
    struct PendingWrite {
        Bytes bytes;
        bool willTransmit;
    };

    void openChannel(const std::string& path);
    std::shared_ptr<SerialChannel> currentChannel() const;
    // On the queue.
    void handleIncomingData(uint64_t generation, bool done, const Bytes& data, int error);
    void channelDidClose(uint64_t generation);
    void writeNow(Bytes bytes, bool willTransmit, bool startUp);
    void releaseHeld(uint64_t holdGeneration);

    std::shared_ptr<DispatchQueue> queue_;
    KissDeviceExtensionType deviceType_ = KissDeviceExtensionType::generic;

    mutable std::mutex mutex_;  // guards device_, channel_ and generation_
    std::shared_ptr<KissDeviceExtension> device_;
    std::shared_ptr<SerialChannel> channel_;
    // Tells the current channel from one still closing.
    uint64_t generation_ = 0;

    // Touched on the queue only.
    KissCodec codec_;
    bool holding_ = false;
    uint64_t holdGeneration_ = 0;
    std::deque<PendingWrite> held_;
};

}  // namespace tessaly
