#pragma once

// KISS framing of a TNC's byte stream, and the text the TNC prints between
// frames.
//
//   frame:  FEND(C0) type [subcommand] payload... FEND(C0)
//   escape: C0 in a payload is sent as FESC TFEND (DB DC),
//           DB as FESC TFESC (DB DD)
//   type:   00 is a data frame (an AX.25 frame) of port 0; 06 is a hardware
//           frame whose next byte is a device subcommand; every other type
//           byte (parameters, replies, frames of other ports) is a command
//   text:   outside a frame, bytes read as ISO 8859-1 up to LF form a line
//           (banners, NMEA sentences, command echoes)
//
// The decoder is fed one byte at a time on the connection's receiving thread
// and reports through the handlers it was built with, synchronously on that
// thread. It holds no lock. encode() touches no decoder state and may be
// called from any thread.
//
// Both the frame being received and the text line are capped: a stream that
// never sends the end marker (noise on the line, a TNC at the wrong speed)
// costs at most maxFrameLength + maxMessageLength bytes. An over-long frame or
// line is dropped whole, not delivered cut short.

#include "tessaly/Bytes.hpp"
#include "tessaly/io/connections/KissComand.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/NotificationCenter.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tessaly {

class KissCodec {
public:
    enum class State {
        WaitFEND,             // between frames, collecting text
        WaitCommand,          // after a FEND, expecting the type byte
        WaitHardwareCommand,  // after type 06, expecting the subcommand
        WaitCommandData,      // payload of a frame other than a port-0 data frame
        WaitData,             // payload of a port-0 data frame
        WaitEsc,              // after a FESC inside a payload
    };

    static constexpr uint8_t FEND = 0xC0;
    static constexpr uint8_t FESC = 0xDB;
    static constexpr uint8_t TFEND = 0xDC;
    static constexpr uint8_t TFESC = 0xDD;

    // Far above any AX.25 frame or TNC reply, yet bounded.
    static constexpr std::size_t maxFrameLength = 4096;
    // Far above any NMEA sentence or TNC banner line.
    static constexpr std::size_t maxMessageLength = 1024;

    // Posted on the main queue for every received frame that is not a port-0
    // data frame: object the connection, user info "packet" the KissComand.
    static inline const std::string kissCommandReceived = "orvia.kissCommandReceived";

    struct Handlers {
        // A port-0 data frame: the unescaped AX.25 frame.
        std::function<void(const Bytes&)> data;
        // A text line from between frames, trimmed, never empty.
        std::function<void(const std::string&)> message;
        // Every other frame.
        std::function<void(const KissComand&)> command;
    };

    explicit KissCodec(Handlers handlers);

    // A command handler that posts kissCommandReceived for `connection` on the
    // main queue. The queued post holds the connection weakly: a command that
    // arrives while the connection is being released is not posted.
    template <class Connection>
    static std::function<void(const KissComand&)> commandPoster(std::weak_ptr<Connection> connection);

    void decode(uint8_t byte);
    void decode(std::span<const uint8_t> bytes) {
        for (uint8_t byte : bytes) decode(byte);
    }

    // Delivers the frame being received (when it holds bytes) and clears the
    // frame; the state is left as it is. The decoder calls it at the closing
    // FEND.
    void flushFrame();

    // Forgets everything received so far (a partial frame, a partial text
    // line) and waits for a new frame. Connections call it when their channel
    // opens and when it closes: a frame cut off by a closing line is not a
    // frame, and the bytes after a reopen must not join it.
    void reset();

    // The complete frame for a payload and a type byte (which is never escaped).
    static Bytes encode(std::span<const uint8_t> payload, uint8_t command);

    State state() const { return state_; }
    // Bytes held for the frame and the text line being received.
    std::size_t bufferedSize() const { return buffer_.size() + message_.size(); }

private:
    void append(uint8_t byte);
    void flushMessage();
    void deliver(const Bytes& payload);

    Handlers handlers_;
    Bytes buffer_;
    // The text line as received bytes; read as ISO 8859-1 when it is delivered.
    Bytes message_;
    std::optional<uint8_t> command_;
    std::optional<uint8_t> subcommand_;
    State state_ = State::WaitFEND;
    bool frameOverflow_ = false;
    bool messageOverflow_ = false;
};

template <class Connection>
std::function<void(const KissComand&)> KissCodec::commandPoster(std::weak_ptr<Connection> connection) {
    return [connection = std::move(connection)](const KissComand& command) {
        DispatchQueue::main()->async([connection, command] {
            if (auto strong = connection.lock()) {
                NotificationCenter::defaultCenter().post(kissCommandReceived, strong, {{"packet", command}});
            }
        });
    };
}

}  // namespace tessaly
