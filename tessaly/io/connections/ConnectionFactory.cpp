/*
 * Keeps a table from class name to builder, guarded by a mutex, and turns connections into stored
 * entries and back. encode writes the class name and the connection's stored object as JSON text.
 * decode reads both, finds the builder by that name and hands it the parsed object. decodeList
 * decodes each element of a list and carries on past failures.
 */
#include "tessaly/io/connections/ConnectionFactory.hpp"

#include "tessaly/platform/Log.hpp"

namespace tessaly {

// A function-local static, so it is built once on first use, and C++ makes that construction
// thread-safe.
ConnectionFactory& ConnectionFactory::shared() {
    static ConnectionFactory factory;
    return factory;
}

void ConnectionFactory::registerType(std::string typeName, Builder builder) {
    std::lock_guard lock(mutex_);
    // operator[] lets a second registration under the same name replace the first builder.
    builders_[std::move(typeName)] = std::move(builder);
}

bool ConnectionFactory::knows(const std::string& typeName) const {
    std::lock_guard lock(mutex_);
    return builders_.count(typeName) != 0;
}

StoredObject ConnectionFactory::encode(const Connection& connection) {
    StoredObject entry = StoredObject::object();
    // A subclass that does not override className() is stored as "Connection", which decodes only
    // if that name is registered.
    entry["type"] = connection.className();
    // dump() turns the object into text, so the entry holds a string rather than a nested object.
    entry["config"] = connection.encoded().dump();
    return entry;
}

std::shared_ptr<Connection> ConnectionFactory::decode(const StoredObject& entry) const {
    const StoredReader reader(entry);
    const std::string type = reader.text("type");
    const std::string config = reader.text("config");
    // The builder is copied out under the lock and called after the lock is released. Parsing and
    // building never hold the mutex, and a registerType that runs meanwhile does not change this
    // call.
    Builder builder;
    {
        std::lock_guard lock(mutex_);
        auto found = builders_.find(type);
        if (found == builders_.end()) throw ConfigDecodingError::unknownType(type);
        builder = found->second;
    }
    StoredObject stored;
    try {
        stored = StoredObject::parse(config);
    } catch (const StoredObject::parse_error& error) {
        throw ConfigDecodingError::corruptedText("config", error.what());
    }
    return builder(stored);
}

std::vector<std::shared_ptr<Connection>> ConnectionFactory::decodeList(const StoredObject& list,
                                                                       std::vector<StoredObject>* failed) const {
    std::vector<std::shared_ptr<Connection>> connections;
    if (!list.is_array()) {
        TLOG_ERROR("The stored connections are not a list");
        return connections;
    }
    for (const auto& entry : list) {
        try {
            // A builder that returns null drops the entry with no log line and no place in failed.
            if (auto connection = decode(entry)) connections.push_back(std::move(connection));
        } catch (const std::exception& error) {
            TLOG_ERROR("Failed to restore a connection: {}", error.what());
            if (failed) failed->push_back(entry);
        }
    }
    return connections;
}

}  // namespace tessaly
