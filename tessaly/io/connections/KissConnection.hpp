#pragma once

// A radio connection that speaks KISS to a TNC (over a serial line or TCP):
// what a TNC device extension may use of its connection. The status is that
// of aprsConnection(): an extension reads and sets it there, through the same
// setter (and notifications) the connection itself uses.

#include "tessaly/io/connections/AX25Connection.hpp"
#include "tessaly/io/connections/KissComand.hpp"

#include <memory>

namespace tessaly {

class KissDeviceExtension;

class KissConnection : public AX25Connection {
public:
    // The TNC device extension; never null in practice.
    virtual std::shared_ptr<KissDeviceExtension> device() = 0;
    virtual void setDevice(std::shared_ptr<KissDeviceExtension> device) = 0;
    // Sends one command frame to the TNC. May throw.
    virtual void sendCommand(const KissComand& command) = 0;

protected:
    KissConnection() = default;
    explicit KissConnection(const StoredObject& stored) : AX25Connection(stored) {}
};

}  // namespace tessaly
