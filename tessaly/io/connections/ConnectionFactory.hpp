#pragma once

// The stored list of connections: one entry per connection under the
// settings key "connections",
//
//   {"type": "KissSerialConnection", "config": "{\"id\":\"...\",\"name\":\"TNC\",...}"}
//
// "type" is the connection's className(); "config" is the connection's
// stored object (Connection::encode and its subclasses') as JSON text. On
// loading, the class named by "type" rebuilds the connection from that
// object. Each concrete connection class registers how it is rebuilt, once,
// at start-up:
//
//   ConnectionFactory::shared().registerType("KissSerialConnection", [](const StoredObject& stored) {
//       return std::make_shared<KissSerialConnection>(stored);
//   });
//   auto connection = ConnectionFactory::shared().decode(entry);   // throws ConfigDecodingError

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tessaly/io/connections/Connection.hpp"
#include "tessaly/io/connections/StoredConfig.hpp"

namespace tessaly {

class ConnectionFactory {
public:
    using Builder = std::function<std::shared_ptr<Connection>(const StoredObject& stored)>;

    ConnectionFactory() = default;
    ConnectionFactory(const ConnectionFactory&) = delete;
    ConnectionFactory& operator=(const ConnectionFactory&) = delete;

    // The factory of the program; tests make their own.
    static ConnectionFactory& shared();

    // Registers (or replaces) how a class named `typeName` is rebuilt.
    void registerType(std::string typeName, Builder builder);
    bool knows(const std::string& typeName) const;

    // The entry of a connection.
    static StoredObject encode(const Connection& connection);
    // The connection of an entry. Throws ConfigDecodingError: typeMismatch or
    // keyNotFound for "type" and "config", unknownType for a class nobody
    // registered, corruptedText when "config" is not JSON, and whatever the
    // class's own decoding throws.
    std::shared_ptr<Connection> decode(const StoredObject& entry) const;

    // The connections of a stored list, in order. An entry that does not
    // decode is logged at error level with its reason and left out, so one
    // bad entry does not lose the others; `failed` receives those entries to
    // keep them when the list is written back.
    std::vector<std::shared_ptr<Connection>> decodeList(const StoredObject& list,
                                                        std::vector<StoredObject>* failed = nullptr) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Builder> builders_;
};

}  // namespace tessaly
