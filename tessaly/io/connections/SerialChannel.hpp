#pragma once

// An open serial device read and written asynchronously, in the manner of a
// stream I/O channel: one outstanding read that reports every chunk as it
// arrives, writes that go out whole and in order, and a close that ends both
// and then runs a clean-up step. Every handler runs on the owner's serial
// DispatchQueue, never on the I/O thread.
//
// The line is put in raw mode when it is opened: no CR/LF translation, no
// XON/XOFF or RTS/CTS flow control, no echo, no line editing, 8 bits, ignore
// the modem status lines. A KISS stream carries any byte value (0x0D, 0x0A,
// 0x11, 0x13 included) and must reach the TNC unchanged.
//
//   auto channel = SerialChannel::open("/dev/ttyUSB0", 9600, queue, [weak] { ...closed... });
//   channel->read([weak](bool done, const Bytes& data, int error) { ... });
//   channel->write(frame, [](bool done, int error) { ... });
//   channel->close();   // read ends with done and ECANCELED, then the clean-up runs
//
// Handlers are std::functions kept until the channel is done with them:
// capture std::weak_ptr to their owner, never raw pointers.

#include "tessaly/Bytes.hpp"
#include "tessaly/platform/DispatchQueue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class SerialChannel : public std::enable_shared_from_this<SerialChannel> {
    struct Passkey {};

public:
    // `done` is false for a chunk of received bytes and true exactly once, at
    // the end: error 0 at the end of data, ECANCELED after close(), otherwise
    // the POSIX error number of the failed read (EIO when the device goes away).
    using ReadHandler = std::function<void(bool done, const Bytes& data, int error)>;
    // Called once per write, when it has gone out (error 0) or failed.
    using WriteHandler = std::function<void(bool done, int error)>;
    using CleanupHandler = std::function<void()>;

    enum class ModemLine { DTR, RTS };

    // Opens the device for reading and writing without making it the
    // controlling terminal. Throws std::system_error (generic category) with the
    // errno of the failed open.
    static int openDevice(const std::string& path);

    // Raw mode and both line speeds (bit/s). Failures are logged, not thrown:
    // "Could not get file descriptor options" when the attributes cannot be
    // read, "Could not set baud" when the speed is not supported or the
    // attributes cannot be applied (the line keeps its old speed).
    static void configureLine(int fd, int baud);

    // Sets or clears one modem-control line. False when the device refuses.
    static bool setModemLine(int fd, ModemLine line, bool on);
    // The state of one modem-control line; nothing when it cannot be read.
    static std::optional<bool> modemLine(int fd, ModemLine line);

    // A channel over an open descriptor, which it owns and closes. Handlers run
    // on `queue`; `cleanup` runs there once, after close() has ended every read
    // and write. Returns null when the descriptor cannot be used.
    static std::shared_ptr<SerialChannel> create(int fd, std::shared_ptr<DispatchQueue> queue, CleanupHandler cleanup);

    // openDevice(), configureLine() and create() in one.
    static std::shared_ptr<SerialChannel> open(const std::string& path, int baud, std::shared_ptr<DispatchQueue> queue,
                                               CleanupHandler cleanup);

    SerialChannel(Passkey, int fd, std::shared_ptr<DispatchQueue> queue, CleanupHandler cleanup);
    ~SerialChannel();
    SerialChannel(const SerialChannel&) = delete;
    SerialChannel& operator=(const SerialChannel&) = delete;

    // Starts the one outstanding read. A second call while one is running, or
    // a call after close(), ends the new handler at once with ECANCELED.
    void read(ReadHandler handler);
    // Queues bytes to be written after those queued before. After close() the
    // handler is called with ECANCELED.
    void write(Bytes bytes, WriteHandler handler);
    // Ends the outstanding read and the queued writes, closes the device and
    // then runs the clean-up handler on the queue. Further calls do nothing.
    void close();

    // The modem-control lines of the open device. False / nothing once closed.
    bool setModemLine(ModemLine line, bool on);
    std::optional<bool> modemLine(ModemLine line);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tessaly
