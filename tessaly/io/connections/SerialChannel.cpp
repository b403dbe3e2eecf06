/*
 * Implements SerialChannel on top of asio: one process-wide thread runs a single io_context that
 * performs every read and write on every open serial device, and every handler is handed back to
 * the owner's DispatchQueue. The public methods only post work to that thread. The shared State
 * object holds the read handler, the write queue and the flags that decide when a closed channel
 * may release the device, and pending operations keep it alive through their shared_from_this
 * captures. Closing cancels the port and fails writes not yet started; once neither a read nor a
 * write is in flight, it closes the descriptor and queues the clean-up last.
 */
#include "tessaly/io/connections/SerialChannel.hpp"

#include "tessaly/platform/Log.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/serial_port.hpp>
#include <asio/write.hpp>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace tessaly {

namespace {

// The one thread that waits on every open serial device.
class SerialIOThread {
public:
    // A function-local static, so the thread starts on first use and is shared by every channel;
    // C++ makes this initialisation thread-safe.
    static SerialIOThread& shared() {
        static SerialIOThread thread;
        return thread;
    }
    asio::io_context& context() { return context_; }

    // Dropping the work guard and stopping the context let run() return, so the join that follows
    // cannot wait forever.
    ~SerialIOThread() {
        guard_.reset();
        context_.stop();
        if (thread_.joinable()) thread_.join();
    }

private:
    // guard_ is initialised before thread_ because members initialise in declaration order, so the
    // context already has work when run() starts and does not return at once for lack of any.
    SerialIOThread() : guard_(asio::make_work_guard(context_)), thread_([this] { run(); }) {}

    // A handler that throws ends io_context::run(); the loop logs the exception and runs the
    // context again so the other devices keep working. It returns only when run() returns
    // normally, after stop().
    void run() {
        for (;;) {
            try {
                context_.run();
                return;
            } catch (const std::exception& error) {
                TLOG_ERROR("Serial I/O handler failed: {}", error.what());
            }
        }
    }

    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

// Maps a bit rate to its termios speed constant; a rate not listed, such as 12345, yields nothing,
// and configureLine then logs instead of setting a speed.
std::optional<speed_t> speedConstant(int baud) {
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return std::nullopt;
    }
}

// Every value other than DTR maps to the RTS bit; the enum has only these two.
int modemBit(SerialChannel::ModemLine line) {
    return line == SerialChannel::ModemLine::DTR ? TIOCM_DTR : TIOCM_RTS;
}

// Turns an asio error into the errno handed to handlers: cancellation becomes ECANCELED, end of
// file becomes 0 (a clean end of data), and an error with no value falls back to EIO, so a failure
// never reads as success.
int errnoOf(const std::error_code& error) {
    if (error == asio::error::operation_aborted) return ECANCELED;
    if (error == asio::error::eof) return 0;
    return error.value() != 0 ? error.value() : EIO;
}

}  // namespace

// State can outlive its SerialChannel, because each async completion captures shared_from_this()
// and each posted call captures state_.
struct SerialChannel::State : std::enable_shared_from_this<SerialChannel::State> {
    State(int fd, std::shared_ptr<DispatchQueue> queue, CleanupHandler cleanup)
        : port(SerialIOThread::shared().context()), fd(fd), queue(std::move(queue)), cleanup(std::move(cleanup)) {}

    // A queued write keeps its bytes here until it completes, since async_write reads from that
    // buffer for the whole operation.
    struct PendingWrite {
        Bytes bytes;
        WriteHandler handler;
    };

    // Everything below is touched on the I/O thread only, except `fd`, which
    // the modem-line calls read under `fdMutex`.
    asio::serial_port port;
    // Guards fd only: the modem-line calls run on the caller's thread, and finishIfClosed sets fd
    // to -1 under this lock so they never use a closed descriptor.
    std::mutex fdMutex;
    int fd;
    std::shared_ptr<DispatchQueue> queue;
    CleanupHandler cleanup;
    ReadHandler reader;
    // reading and writing mean an asio operation is in flight; finishIfClosed waits until both are
    // false.
    bool reading = false;
    std::deque<PendingWrite> writes;
    bool writing = false;
    bool closed = false;
    // Ensures the close-down runs once, even though finishIfClosed is reached from close() and
    // from several completions.
    bool cleanedUp = false;
    // Each read fills at most 4096 bytes; the chunk is copied out before the next read reuses the
    // buffer.
    std::array<uint8_t, 4096> buffer{};

    void onQueue(Work work) { queue->async(std::move(work)); }

    // Only one read may be outstanding: a second handler, or one after close, is ended at once
    // with ECANCELED, and the current reader is kept.
    void startRead(ReadHandler handler) {
        if (closed || reading) {
            onQueue([handler = std::move(handler)] { handler(true, {}, ECANCELED); });
            return;
        }
        reader = std::move(handler);
        reading = true;
        readSome();
    }

    void readSome() {
        port.async_read_some(asio::buffer(buffer), [self = shared_from_this()](const std::error_code& error,
                                                                               std::size_t count) {
            self->didRead(error, count);
        });
    }

    // Bytes are delivered even when the same completion carries an error, so data received just
    // before end of file is not lost. The handler is copied for each chunk and moved out only for
    // the final call. On error or close the read ends, with ECANCELED when close() caused it, and
    // finishIfClosed may then release the device.
    void didRead(const std::error_code& error, std::size_t count) {
        if (count > 0) {
            Bytes chunk(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
            onQueue([handler = reader, chunk = std::move(chunk)] { handler(false, chunk, 0); });
        }
        if (!error && !closed) {
            readSome();
            return;
        }
        const int errnum = closed ? ECANCELED : errnoOf(error);
        onQueue([handler = std::move(reader), errnum] { handler(true, {}, errnum); });
        reader = nullptr;
        reading = false;
        finishIfClosed();
    }

    void queueWrite(Bytes bytes, WriteHandler handler) {
        if (closed) {
            onQueue([handler = std::move(handler)] {
                if (handler) handler(true, ECANCELED);
            });
            return;
        }
        writes.push_back({std::move(bytes), std::move(handler)});
        // Only one asio write runs at a time; later writes wait in the deque, so the bytes go out
        // whole and in order.
        if (!writing) writeNext();
    }

    void writeNext() {
        if (writes.empty() || closed) return;
        writing = true;
        // The front entry stays in the deque until didWrite, which keeps its buffer alive and lets
        // cancelQueuedWrites recognise it as the write in progress.
        asio::async_write(port, asio::buffer(writes.front().bytes),
                          [self = shared_from_this()](const std::error_code& error, std::size_t) {
                              self->didWrite(error);
                          });
    }

    void didWrite(const std::error_code& error) {
        writing = false;
        // The completed write is always the front one, since writeNext only ever starts the front.
        auto done = std::move(writes.front());
        writes.pop_front();
        const int errnum = error ? errnoOf(error) : 0;
        if (done.handler) onQueue([handler = std::move(done.handler), errnum] { handler(true, errnum); });
        // After close the remaining writes are failed rather than started, and the device may now
        // be released.
        if (closed) {
            cancelQueuedWrites();
            finishIfClosed();
        } else {
            writeNext();
        }
    }

    void cancelQueuedWrites() {
        // The write in progress, if any, still reports for itself.
        auto first = writes.begin();
        // The front entry is skipped while it is being written, because its didWrite still pops it
        // from the front; erasing it here would make that pop remove a different entry.
        if (writing && first != writes.end()) ++first;
        for (auto it = first; it != writes.end(); ++it) {
            if (it->handler) onQueue([handler = std::move(it->handler)] { handler(true, ECANCELED); });
        }
        writes.erase(first, writes.end());
    }

    // Cancelling the port aborts the outstanding read and write; their completions arrive later
    // with operation_aborted, so the device is released only when the last of them calls
    // finishIfClosed.
    void close() {
        if (closed) return;
        closed = true;
        std::error_code ignored;
        port.cancel(ignored);
        cancelQueuedWrites();
        finishIfClosed();
    }

    // Once nothing is outstanding any more: close the device and run the
    // clean-up after every handler queued so far.
    void finishIfClosed() {
        // For example, close() during a write returns here because writing is true; didWrite then
        // clears the flag and calls again, and this time the device is released.
        if (!closed || reading || writing || cleanedUp) return;
        cleanedUp = true;
        {
            std::lock_guard lock(fdMutex);
            std::error_code ignored;
            port.close(ignored);
            fd = -1;
        }
        if (cleanup) onQueue(std::move(cleanup));
        cleanup = nullptr;
    }
};

int SerialChannel::openDevice(const std::string& path) {
    // Opened non-blocking so that a device waiting for carrier (DCD) cannot
    // hang the caller; raw mode then sets CLOCAL, and reads and writes go
    // through the I/O thread anyway.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // The exception carries errno and uses the path as its message; for a missing device the code
    // is ENOENT.
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
    return fd;
}

void SerialChannel::configureLine(int fd, int baud) {
    termios attributes{};
    if (::tcgetattr(fd, &attributes) != 0) {
        TLOG_ERROR("Could not get file descriptor options");
        return;
    }
    ::cfmakeraw(&attributes);
    // Clears input flow-control flags that cfmakeraw leaves set, so no received byte is taken as
    // flow control.
    attributes.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY);
    // No hardware flow control and one stop bit; CLOCAL ignores the modem status lines, and CREAD
    // enables the receiver.
    attributes.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB);
    attributes.c_cflag |= CLOCAL | CREAD;
    // With VMIN 1 and VTIME 0, a read returns as soon as one byte is available, with no inter-byte
    // timer.
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    const auto speed = speedConstant(baud);
    // An unsupported rate leaves both speeds as they were, but the rest of raw mode is still
    // applied.
    if (speed) {
        ::cfsetispeed(&attributes, *speed);
        ::cfsetospeed(&attributes, *speed);
    }
    // One message covers both a failed tcsetattr and an unsupported rate; the caller is not told
    // of either.
    if (::tcsetattr(fd, TCSANOW, &attributes) != 0 || !speed) TLOG_ERROR("Could not set baud");
}

bool SerialChannel::setModemLine(int fd, ModemLine line, bool on) {
    int bits = modemBit(line);
    // TIOCMBIS sets and TIOCMBIC clears only the given bit, leaving the other modem lines as they
    // are.
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

std::optional<bool> SerialChannel::modemLine(int fd, ModemLine line) {
    int bits = 0;
    if (::ioctl(fd, TIOCMGET, &bits) != 0) return std::nullopt;
    return (bits & modemBit(line)) != 0;
}

std::shared_ptr<SerialChannel> SerialChannel::create(int fd, std::shared_ptr<DispatchQueue> queue,
                                                     CleanupHandler cleanup) {
    // Rejects a negative descriptor or a missing queue before anything is built; open() then
    // closes the descriptor itself.
    if (fd < 0 || !queue) return nullptr;
    auto channel = std::make_shared<SerialChannel>(Passkey{}, fd, std::move(queue), std::move(cleanup));
    // The constructor drops state_ when asio cannot adopt the descriptor, and a channel without
    // state is never handed out.
    if (!channel->state_) return nullptr;
    return channel;
}

std::shared_ptr<SerialChannel> SerialChannel::open(const std::string& path, int baud,
                                                   std::shared_ptr<DispatchQueue> queue, CleanupHandler cleanup) {
    const int fd = openDevice(path);
    // configureLine only logs its failures, so a channel is still created when the speed could not
    // be set.
    configureLine(fd, baud);
    auto channel = create(fd, std::move(queue), std::move(cleanup));
    // When create returns null, no channel owns the descriptor, so it is closed here.
    if (!channel) ::close(fd);
    return channel;
}

SerialChannel::SerialChannel(Passkey, int fd, std::shared_ptr<DispatchQueue> queue, CleanupHandler cleanup)
    : state_(std::make_shared<State>(fd, std::move(queue), std::move(cleanup))) {
    std::error_code error;
    state_->port.assign(fd, error);
    if (error) {
        TLOG_ERROR("Serial device cannot be used: {}", error.message());
        // Clearing cleanup before dropping the state means a channel that never worked never runs
        // the owner's clean-up.
        state_->cleanup = nullptr;
        state_.reset();
    }
}

// State stays alive in the posted close until the close-down has finished, even after this object
// is gone.
SerialChannel::~SerialChannel() { close(); }

// Every call is posted to the I/O thread, so State's handler and queue fields are touched on that
// one thread only, and calls made from one thread run in the order they were made.
void SerialChannel::read(ReadHandler handler) {
    asio::post(SerialIOThread::shared().context(),
               [state = state_, handler = std::move(handler)]() mutable { state->startRead(std::move(handler)); });
}

void SerialChannel::write(Bytes bytes, WriteHandler handler) {
    asio::post(SerialIOThread::shared().context(),
               [state = state_, bytes = std::move(bytes), handler = std::move(handler)]() mutable {
                   state->queueWrite(std::move(bytes), std::move(handler));
               });
}

// Only the first State::close has any effect; later calls are still posted but return at once.
void SerialChannel::close() {
    if (!state_) return;
    asio::post(SerialIOThread::shared().context(), [state = state_] { state->close(); });
}

bool SerialChannel::setModemLine(ModemLine line, bool on) {
    // The lock stops the descriptor from being closed between the check and the ioctl; after
    // close-down fd is -1 and the result is false.
    std::lock_guard lock(state_->fdMutex);
    return state_->fd >= 0 && setModemLine(state_->fd, line, on);
}

std::optional<bool> SerialChannel::modemLine(ModemLine line) {
    std::lock_guard lock(state_->fdMutex);
    if (state_->fd < 0) return std::nullopt;
    return modemLine(state_->fd, line);
}

}  // namespace tessaly
