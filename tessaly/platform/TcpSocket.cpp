/*
 * Splits the socket into a thin public handle and a shared Core that holds all connection state.
 * Every public call posts a lambda onto the shared asio io_context, so Core's plain fields change
 * only on the I/O thread; state, session and released are atomics that callers may read, and the
 * peer fields sit behind a mutex. Each connect and each close advances the session number.
 * Handlers and timers capture the session they started under and return once it has changed, which
 * is how one close aborts everything in flight. Results reach the delegate through notify() on the
 * delegate queue, which drops them once the handle is released or the session has moved on.
 */
#include "tessaly/platform/TcpSocket.hpp"

#include "tessaly/IdentityNative.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/IoService.hpp"
#include "tessaly/platform/Log.hpp"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>

namespace tessaly {

namespace {

// True when host parses as an IPv4 or IPv6 literal. startTLS uses it to choose between checking
// the certificate's IP address and sending SNI with host-name checking.
bool isAddress(const std::string& host) {
    asio::error_code error;
    asio::ip::make_address(host, error);
    return !error;
}

}  // namespace

// Core is shared by the handle, by every posted lambda and by each pending handler, so it lives
// until the last queued operation has run, even after TcpSocket is gone.
struct TcpSocket::Core : std::enable_shared_from_this<Core> {
    enum class State { closed, connecting, connected };

    // A queued write. Its timeout is armed only when it reaches the front of the queue and
    // pumpWrites starts it.
    struct PendingWrite {
        Bytes data;
        std::optional<Duration> timeout;
        long tag;
    };

    // The clock comes from the delegate queue, so time-outs follow that queue's clock rather than
    // wall time.
    Core(std::weak_ptr<TcpSocketDelegate> delegate, std::shared_ptr<DispatchQueue> queue)
        : delegate(std::move(delegate)),
          queue(std::move(queue)),
          clock(this->queue->clock()),
          context(detail::ioContext()),
          resolver(context) {}

    std::weak_ptr<TcpSocketDelegate> delegate;
    std::shared_ptr<DispatchQueue> queue;
    std::shared_ptr<Clock> clock;
    asio::io_context& context;

    // closed → connecting (connect's compare-exchange) → connected (connected()) → closed
    // (closeStream). It is atomic because connect() and isConnected() read it on the caller's
    // thread.
    std::atomic<State> state{State::closed};
    // Advanced by connect() and by every closeStream(). A handler whose captured value differs has
    // been overtaken by a close or a new connect and must not touch the state.
    std::atomic<uint64_t> session{0};
    // Set by the destructor. Both delivery paths check it on the delegate queue, so nothing
    // reaches the delegate after the handle is released.
    std::atomic<bool> released{false};

    // Touched only on the I/O thread.
    asio::ip::tcp::resolver resolver;
    // The streams of one connection. Every pending operation holds them, so
    // they outlive the aborted operations of a closed connection.
    struct Streams {
        explicit Streams(asio::io_context& context) : socket(context) {}
        asio::ip::tcp::socket socket;
        std::unique_ptr<asio::ssl::context> tlsContext;
        std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket&>> tls;
    };
    // Replaced for each connection and reset on close. Each handler holds its own copy (`keep`),
    // so the socket objects asio is still using are not destroyed under an aborted operation.
    std::shared_ptr<Streams> streams;
    bool secured = false;
    // Bytes received but not yet delivered. The dynamic buffers append to it and deliverRead takes
    // from its front, so surplus bytes beyond one read wait for the next.
    std::string input;
    std::deque<PendingWrite> writes;
    bool writing = false;
    bool reading = false;
    // Identify the current read and write for their timers. Starting, delivering and closing all
    // increment them, so a timer for a finished operation finds a different id.
    uint64_t readId = 0;
    uint64_t writeId = 0;

    mutable std::mutex peerMutex;
    std::string peerHost;
    uint16_t peerPort = 0;

    // --- delivery on the delegate queue ---

    template <class F>
    void notify(uint64_t forSession, F&& call) {
        // The session is compared when the lambda runs on the delegate queue, not when it is
        // posted. An event queued just before a close is therefore dropped once closeStream has
        // advanced the session.
        queue->async([self = shared_from_this(), forSession, call = std::forward<F>(call)] {
            if (self->released || self->session != forSession) return;
            if (auto delegate = self->delegate.lock()) call(*delegate);
        });
    }

    // There is no session check: closeStream has always advanced the session before this is
    // called. Only a release suppresses the callback.
    void notifyDisconnect(std::optional<ConnectionError> error) {
        queue->async([self = shared_from_this(), error = std::move(error)] {
            if (self->released) return;
            if (auto delegate = self->delegate.lock()) delegate->socketDidDisconnect(error);
        });
    }

    // --- I/O thread ---

    template <class F>
    void withStream(F&& body) {
        // Once startTLS has created the TLS stream, all reads and writes go through it. `body` is
        // generic and is instantiated for both stream types.
        if (streams->tls) {
            body(*streams->tls);
        } else {
            body(streams->socket);
        }
    }

    void closeStream() {
        // Ends a lookup in progress; its handler runs after this returns and sees the new session.
        resolver.cancel();
        if (streams) {
            asio::error_code ignored;
            streams->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            streams->socket.close(ignored);
        }
        // Pending handlers keep their own reference, so the socket object survives until asio
        // delivers their aborted completions.
        streams.reset();  // what pending operations still hold goes with them
        secured = false;
        input.clear();
        writes.clear();
        writing = false;
        reading = false;
        // Advancing both ids and the session invalidates every timer and handler of the closed
        // connection at once.
        ++readId;
        ++writeId;
        ++session;
        state = State::closed;
    }

    // Ignores failures from an older session or on an already closed socket. A timer and an I/O
    // error racing over one connection therefore produce a single disconnect.
    void fail(uint64_t forSession, const std::string& reason) {
        if (session != forSession || state == State::closed) return;
        closeStream();
        notifyDisconnect(ConnectionError::ioFailed(reason));
    }

    void startConnect(const std::string& host, uint16_t port, Duration timeout, uint64_t current) {
        // connect() posted this with the session it created. A disconnect() run in between has
        // closed and advanced it, so nothing starts.
        if (session != current) return;  // disconnected before it began
        streams = std::make_shared<Streams>(context);
        {
            std::lock_guard lock(peerMutex);
            // Until the connect succeeds, connectedHost() reports the name that was asked for;
            // connected() then replaces it with the peer's address.
            peerHost = host;
            peerPort = port;
        }
        std::weak_ptr<Core> weak = weak_from_this();
        // This fails the session only while it is still connecting. After a success the timer
        // stays armed but does nothing when it fires.
        clock->schedule(clock->uptime() + timeout, detail::ioExecutor(), [weak, current] {
            auto self = weak.lock();
            if (self && self->state == State::connecting) self->fail(current, "Connect timed out");
        });
        resolver.async_resolve(
            host, std::to_string(port),
            [self = shared_from_this(), current](const asio::error_code& error,
                                                 const asio::ip::tcp::resolver::results_type& results) {
                if (self->session != current) return;
                if (error) return self->fail(current, error.message());
                // async_connect tries the resolved endpoints in turn. `keep` holds the streams so
                // the socket survives a close during the attempt.
                asio::async_connect(self->streams->socket, results,
                                    [self, current, keep = self->streams](const asio::error_code& error,
                                                                         const asio::ip::tcp::endpoint& peer) {
                                        (void)keep;
                                        self->connected(current, error, peer);
                                    });
            });
    }

    void connected(uint64_t current, const asio::error_code& error, const asio::ip::tcp::endpoint& peer) {
        if (session != current) return;
        if (error) return fail(current, error.message());
        // Writes queued while connecting were held back by pumpWrites' state check and go out from
        // the call below.
        state = State::connected;
        std::string host = peer.address().to_string();
        {
            std::lock_guard lock(peerMutex);
            peerHost = host;
            peerPort = peer.port();
        }
        notify(current, [host, port = peer.port()](TcpSocketDelegate& delegate) { delegate.socketDidConnect(host, port); });
        pumpWrites();
    }

    // The session is captured when the timer is armed, and failure also needs the same operation
    // still pending under the same id. For example, a read with id 5 that is delivered moves
    // readId to 6, so its later timer does nothing.
    void scheduleTimeout(std::optional<Duration> timeout, bool forRead, uint64_t id, const char* reason) {
        if (!timeout) return;
        std::weak_ptr<Core> weak = weak_from_this();
        const uint64_t current = session;
        clock->schedule(clock->uptime() + *timeout, detail::ioExecutor(), [weak, current, forRead, id, reason] {
            auto self = weak.lock();
            if (!self) return;
            const bool pending = forRead ? (self->reading && self->readId == id) : (self->writing && self->writeId == id);
            if (pending) self->fail(current, reason);
        });
    }

    // `count` is the number of bytes to hand over. For a terminator read it ends just past the
    // delimiter: with input "first\r\nsecond\r\nABC" it is 7, leaving "second\r\nABC" for the next
    // read.
    void deliverRead(uint64_t current, std::size_t count, long tag) {
        Bytes data(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
        input.erase(0, count);
        reading = false;
        // Moving readId on disarms this read's timer.
        ++readId;
        notify(current, [data = std::move(data), tag](TcpSocketDelegate& delegate) { delegate.socketDidRead(data, tag); });
    }

    void readError(uint64_t current, const asio::error_code& error) {
        // Both a clean close and a TLS close without close_notify are reported as the peer
        // closing.
        if (error == asio::error::eof || error == asio::ssl::error::stream_truncated) {
            fail(current, "Socket closed by remote peer");
        } else {
            fail(current, error.message());
        }
    }

    // The buffer is capped at maxLength; when it fills without the delimiter, asio reports
    // not_found. async_read_until first searches what is already buffered, so a second line that
    // arrived earlier is delivered without waiting on the socket.
    void startReadToTerminator(Bytes terminator, std::size_t maxLength, std::optional<Duration> timeout, long tag) {
        // A read made while not connected, or while another read is outstanding, is dropped
        // without a callback.
        if (state != State::connected || reading) return;
        reading = true;
        const uint64_t id = ++readId;
        const uint64_t current = session;
        scheduleTimeout(timeout, true, id, "Read operation timed out");
        std::string delimiter(terminator.begin(), terminator.end());
        withStream([&](auto& stream) {
            asio::async_read_until(
                stream, asio::dynamic_buffer(input, maxLength), delimiter,
                [self = shared_from_this(), keep = streams, current, tag, maxLength](const asio::error_code& error,
                                                                                      std::size_t count) {
                    (void)keep;
                    if (self->session != current) return;
                    if (error == asio::error::not_found) {
                        return self->fail(current, "Line longer than " + std::to_string(maxLength) + " bytes");
                    }
                    if (error) return self->readError(current, error);
                    self->deliverRead(current, count, tag);
                });
        });
    }

    void startReadExactly(std::size_t count, std::optional<Duration> timeout, long tag) {
        if (state != State::connected || reading) return;
        reading = true;
        const uint64_t id = ++readId;
        const uint64_t current = session;
        // Enough is already buffered, so the read is delivered without touching the socket or
        // arming a timer.
        if (input.size() >= count) {
            deliverRead(current, count, tag);
            return;
        }
        scheduleTimeout(timeout, true, id, "Read operation timed out");
        withStream([&](auto& stream) {
            // Only the missing bytes are requested. With "EFG" buffered and count 5, it asks for 2
            // more, then deliverRead takes 5.
            asio::async_read(stream, asio::dynamic_buffer(input), asio::transfer_exactly(count - input.size()),
                             [self = shared_from_this(), keep = streams, current, count, tag](
                                 const asio::error_code& error, std::size_t) {
                                 (void)keep;
                                 if (self->session != current) return;
                                 if (error) return self->readError(current, error);
                                 self->deliverRead(current, count, tag);
                             });
        });
    }

    void startReadAvailable(std::size_t maxLength, std::optional<Duration> timeout, long tag) {
        // A zero maxLength is refused like the other dropped reads.
        if (state != State::connected || reading || maxLength == 0) return;
        reading = true;
        const uint64_t id = ++readId;
        const uint64_t current = session;
        // Leftover bytes are delivered at once, at most maxLength of them.
        if (!input.empty()) {
            deliverRead(current, std::min(input.size(), maxLength), tag);
            return;
        }
        scheduleTimeout(timeout, true, id, "Read operation timed out");
        withStream([&](auto& stream) {
            // transfer_at_least(1) completes on the first chunk. Since input starts empty here,
            // the cap keeps it at no more than maxLength.
            asio::async_read(stream, asio::dynamic_buffer(input, maxLength), asio::transfer_at_least(1),
                             [self = shared_from_this(), keep = streams, current, maxLength, tag](
                                 const asio::error_code& error, std::size_t) {
                                 (void)keep;
                                 if (self->session != current) return;
                                 if (error) return self->readError(current, error);
                                 self->deliverRead(current, std::min(self->input.size(), maxLength), tag);
                             });
        });
    }

    void pumpWrites() {
        // Only one write is in flight at a time. The head stays in `writes` until it completes, so
        // the buffer handed to asio stays valid.
        if (writing || writes.empty() || state != State::connected) return;
        // The handshake's completion calls pumpWrites again.
        if (streams->tls && !secured) return;  // resumes once the handshake is done
        writing = true;
        const uint64_t id = ++writeId;
        const uint64_t current = session;
        scheduleTimeout(writes.front().timeout, false, id, "Write operation timed out");
        withStream([&](auto& stream) {
            asio::async_write(stream, asio::buffer(writes.front().data),
                              [self = shared_from_this(), keep = streams, current](const asio::error_code& error,
                                                                                   std::size_t) {
                                  (void)keep;
                                  if (self->session != current) return;
                                  if (error) return self->fail(current, error.message());
                                  // The completed write is always the front, because only the
                                  // front is ever started.
                                  const long tag = self->writes.front().tag;
                                  self->writes.pop_front();
                                  self->writing = false;
                                  self->notify(current, [tag](TcpSocketDelegate& delegate) { delegate.socketDidWrite(tag); });
                                  self->pumpWrites();
                              });
        });
    }

    // This runs on the I/O thread, so problems close the connection instead of reaching the caller
    // as exceptions. asio's ssl::context throws on errors, and the catch below turns them into a
    // disconnect.
    void startTLS(const TlsSettings& settings) {
        if (state != State::connected || streams->tls) return;
        const uint64_t current = session;
        try {
            auto tlsContext = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
            // Refuses SSLv2, SSLv3, TLS 1.0 and TLS 1.1.
            tlsContext->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                    asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                    asio::ssl::context::no_tlsv1_1);
            // verify_peer makes the handshake fail when the server's chain does not verify against
            // the trusted authorities.
            tlsContext->set_verify_mode(asio::ssl::verify_peer | asio::ssl::verify_fail_if_no_peer_cert);
            if (settings.authorityFile.empty()) {
                tlsContext->set_default_verify_paths();
            } else {
                tlsContext->load_verify_file(settings.authorityFile);
            }
            SSL_CTX* native = tlsContext->native_handle();
            if (settings.identity) {
                const auto& identity = settings.identity->native();
                if (SSL_CTX_use_certificate(native, identity.certificate.get()) != 1 ||
                    SSL_CTX_use_PrivateKey(native, identity.privateKey.get()) != 1 ||
                    SSL_CTX_check_private_key(native) != 1) {
                    return fail(current, "The client certificate cannot be used");
                }
                for (const auto& authority : identity.chain) {
                    // SSL_CTX_add_extra_chain_cert takes ownership of the certificate on success.
                    // An extra reference is therefore taken first and released only if adding
                    // fails, leaving the identity's own reference intact.
                    X509_up_ref(authority.get());
                    if (SSL_CTX_add_extra_chain_cert(native, authority.get()) != 1) X509_free(authority.get());
                }
            }
            // The stream wraps the existing TCP socket by reference. Its context is moved into
            // Streams next, so both live as long as the stream.
            streams->tls = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket&>>(streams->socket, *tlsContext);
            streams->tlsContext = std::move(tlsContext);
            SSL* ssl = streams->tls->native_handle();
            // For an address literal, the certificate's IP address is checked. Otherwise the name
            // goes out as SNI and is matched against the certificate, with wildcards that cover
            // only part of a label refused.
            if (isAddress(settings.peerName)) {
                X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), settings.peerName.c_str());
            } else {
                SSL_set_tlsext_host_name(ssl, settings.peerName.c_str());
                SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
                SSL_set1_host(ssl, settings.peerName.c_str());
            }
        } catch (const std::exception& error) {
            return fail(current, std::string("TLS set-up failed: ") + error.what());
        }
        streams->tls->async_handshake(asio::ssl::stream_base::client, [self = shared_from_this(), keep = streams,
                                                                       current](const asio::error_code& error) {
            if (self->session != current) return;
            if (error) {
                std::string reason = error.message();
                // When certificate verification caused the failure, OpenSSL's verify-result text
                // replaces the more general handshake message.
                const long verify = SSL_get_verify_result(keep->tls->native_handle());
                if (verify != X509_V_OK) reason = X509_verify_cert_error_string(verify);
                return self->fail(current, "TLS handshake failed: " + reason);
            }
            // Lets pumpWrites resume the writes held back during the handshake.
            self->secured = true;
            self->notify(current, [](TcpSocketDelegate& delegate) { delegate.socketDidSecure(); });
            self->pumpWrites();
        });
    }

    void setKeepAlive(bool enabled) {
        // Before a connect, or after a close, there is no open socket and the call does nothing.
        if (!streams || !streams->socket.is_open()) return;
        int value = enabled ? 1 : 0;
        if (setsockopt(streams->socket.native_handle(), SOL_SOCKET, SO_KEEPALIVE, &value, sizeof(value)) != 0) {
            TLOG_ERROR("{}", std::strerror(errno));
        }
    }
};

TcpSocket::TcpSocket(std::weak_ptr<TcpSocketDelegate> delegate, std::shared_ptr<DispatchQueue> delegateQueue)
    : core_(std::make_shared<Core>(std::move(delegate), std::move(delegateQueue))) {}

// released is set first so callbacks already queued are dropped. The posted lambda's copy of core_
// keeps Core alive after this destructor returns.
TcpSocket::~TcpSocket() {
    core_->released = true;
    asio::post(core_->context, [core = core_] {
        if (core->state != Core::State::closed) core->closeStream();
    });
}

void TcpSocket::connect(const std::string& host, int port, Duration timeout) {
    if (host.empty()) throw ConnectionError::ioFailed("No host to connect to");
    if (port < 1 || port > 65535) throw ConnectionError::ioFailed("Invalid port " + std::to_string(port));
    auto expected = Core::State::closed;
    // The state changes on the caller's thread, so a second connect, even a concurrent one, throws
    // immediately instead of starting.
    if (!core_->state.compare_exchange_strong(expected, Core::State::connecting)) {
        throw ConnectionError::ioFailed("Already connected or connecting");
    }
    // A new session at once: a disconnect() asked for before this call can
    // no longer reach the connection it starts.
    const uint64_t current = ++core_->session;
    asio::post(core_->context, [core = core_, host, port, timeout, current] {
        core->startConnect(host, static_cast<uint16_t>(port), timeout, current);
    });
}

void TcpSocket::disconnect() {
    // The session is captured on the caller's thread. A connect() made after this call creates a
    // new session, so this disconnect leaves that connection alone.
    const uint64_t current = core_->session;
    asio::post(core_->context, [core = core_, current] {
        // A socket that is already closed reports nothing, so two disconnects give one callback.
        if (core->state == Core::State::closed || core->session != current) return;
        core->closeStream();
        core->notifyDisconnect(std::nullopt);
    });
}

void TcpSocket::disconnect(const std::string& reason) {
    const uint64_t current = core_->session;
    // Closes the same way, but fail() reports `reason` as the error.
    asio::post(core_->context, [core = core_, reason, current] { core->fail(current, reason); });
}

// Reads the atomic state, which can lag behind work still queued on the I/O thread.
bool TcpSocket::isConnected() const { return core_->state == Core::State::connected; }

void TcpSocket::readToTerminator(Bytes terminator, std::size_t maxLength, std::optional<Duration> timeout, long tag) {
    asio::post(core_->context, [core = core_, terminator = std::move(terminator), maxLength, timeout, tag]() mutable {
        core->startReadToTerminator(std::move(terminator), maxLength, timeout, tag);
    });
}

void TcpSocket::readExactly(std::size_t count, std::optional<Duration> timeout, long tag) {
    asio::post(core_->context, [core = core_, count, timeout, tag] { core->startReadExactly(count, timeout, tag); });
}

void TcpSocket::readAvailable(std::size_t maxLength, std::optional<Duration> timeout, long tag) {
    asio::post(core_->context,
               [core = core_, maxLength, timeout, tag] { core->startReadAvailable(maxLength, timeout, tag); });
}

void TcpSocket::write(Bytes data, std::optional<Duration> timeout, long tag) {
    asio::post(core_->context, [core = core_, data = std::move(data), timeout, tag]() mutable {
        // Writes made while connecting are queued and go out once connected. After a close they
        // are only logged and dropped, with no socketDidWrite().
        if (core->state == Core::State::closed) {
            TLOG_DEBUG("Write of {} bytes dropped: socket closed", data.size());
            return;
        }
        core->writes.push_back({std::move(data), timeout, tag});
        core->pumpWrites();
    });
}

void TcpSocket::startTLS(TlsSettings settings) {
    asio::post(core_->context, [core = core_, settings = std::move(settings)] { core->startTLS(settings); });
}

void TcpSocket::setKeepAlive(bool enabled) {
    asio::post(core_->context, [core = core_, enabled] { core->setKeepAlive(enabled); });
}

// The I/O thread writes the peer fields while callers read them from their own threads, hence the
// mutex.
std::string TcpSocket::connectedHost() const {
    std::lock_guard lock(core_->peerMutex);
    return core_->peerHost;
}

uint16_t TcpSocket::connectedPort() const {
    std::lock_guard lock(core_->peerMutex);
    return core_->peerPort;
}

}  // namespace tessaly
