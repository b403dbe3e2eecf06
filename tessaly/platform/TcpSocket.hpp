#pragma once

// An asynchronous TCP client socket with optional TLS, for the connections
// that talk to servers and packet engines (APRS-IS, KISS over TCP, AGW).
//
//   auto socket = std::make_shared<tessaly::TcpSocket>(weakDelegate, controlQueue);
//   socket->connect("rotate.aprs2.net", 14580, std::chrono::seconds(30));
//   // later, in socketDidConnect():
//   socket->readToTerminator({'\r', '\n'}, 512, std::chrono::seconds(30), /*tag*/ 0);
//   socket->write(bytes, std::nullopt, /*tag*/ 4);
//
// Every callback of the delegate runs on the delegate queue, one after the
// other in the order the events happened. The socket's own work happens on
// one shared I/O thread; nothing of the caller runs there.
//
// Reads. One read may be outstanding at a time: a read to a terminator
// delivers the bytes up to and including the terminator; a read of an exact
// count delivers exactly that many bytes; a read of what is available
// delivers what has arrived as soon as there is anything (for byte streams
// with framing of their own). Bytes that arrive beyond the end of a read stay
// buffered for the next one. A read to a terminator that has `maxLength`
// bytes without finding it, a read whose time-out passes, a peer
// that closes the connection and a failed write all close the connection and
// report socketDidDisconnect() with an error.
//
// Writes are queued and go out in the order they were made, each reported by
// socketDidWrite() with its tag once it is on the wire.
//
// Disconnecting closes at once; socketDidDisconnect() follows without an
// error (also when it interrupts a connect in progress). A closed socket can
// connect again. Releasing the socket closes it without any callback.
//
// Time-outs run on the clock of the delegate queue, so tests drive them with
// a VirtualClock.
//
// TLS. startTLS() turns the connection into a TLS client: the server's
// certificate chain is verified against the given authority file (or the
// system's authorities) and its name must match `peerName`; a client identity
// is presented when one is given. Success is reported by socketDidSecure(),
// failure by socketDidDisconnect() with the reason.

#include "tessaly/Bytes.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/platform/Clock.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class DispatchQueue;
class Identity;

class TcpSocketDelegate {
public:
    virtual ~TcpSocketDelegate() = default;

    virtual void socketDidConnect(const std::string& host, uint16_t port) = 0;
    virtual void socketDidRead(const Bytes& data, long tag) = 0;
    virtual void socketDidWrite(long tag) { (void)tag; }
    virtual void socketDidSecure() {}
    // `error` is empty when this side asked for the disconnect.
    virtual void socketDidDisconnect(const std::optional<ConnectionError>& error) = 0;
};

struct TlsSettings {
    // The name the server's certificate must carry (host name or address).
    std::string peerName;
    // PEM file of the authorities to trust; empty: the system's authorities.
    std::string authorityFile;
    // The certificate and key this side presents, if any.
    std::shared_ptr<const Identity> identity;
};

class TcpSocket {
public:
    TcpSocket(std::weak_ptr<TcpSocketDelegate> delegate, std::shared_ptr<DispatchQueue> delegateQueue);
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Starts connecting; the outcome arrives as socketDidConnect() or
    // socketDidDisconnect(). Throws ConnectionError at once for an empty host,
    // a port outside 1...65535 or a socket that is connected or connecting.
    void connect(const std::string& host, int port, Duration timeout);
    void disconnect();
    // Closes at once as a failure: socketDidDisconnect() follows with `reason`
    // (for a peer that broke the protocol).
    void disconnect(const std::string& reason);
    bool isConnected() const;

    // No time-out when `timeout` is empty.
    void readToTerminator(Bytes terminator, std::size_t maxLength, std::optional<Duration> timeout, long tag);
    void readExactly(std::size_t count, std::optional<Duration> timeout, long tag);
    // Whatever has arrived (at least one byte, at most `maxLength`): for
    // byte streams with framing of their own.
    void readAvailable(std::size_t maxLength, std::optional<Duration> timeout, long tag);
    void write(Bytes data, std::optional<Duration> timeout, long tag);

    void startTLS(TlsSettings settings);

    // SO_KEEPALIVE on the connected socket; a failure is logged.
    void setKeepAlive(bool enabled);

    // The address and port of the peer once connected.
    std::string connectedHost() const;
    uint16_t connectedPort() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace tessaly
