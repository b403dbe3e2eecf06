#pragma once

// One digipeating rule: packets heard on one connection (the from-endpoint)
// whose digipeater alias matches a pattern are repeated on another connection
// (the to-endpoint). Stored as one text per route:
//
//   <from connection id>;<to connection id>;<alias pattern>
//   ";;WIDE1-1"            no endpoints, the default pattern
//
// The pattern is an ICU regular expression matched case-insensitively at the
// start of the alias' text form ("WIDE1-1" also matches "WIDE1-1*" and
// "WIDE1-12").
//
// A route is used from one queue at a time (the packet hub's, or the main
// thread while it is edited); the compiled pattern is cached without a lock.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tessaly/Callsign.hpp"
#include "tessaly/model/Observable.hpp"

namespace tessaly {

// A connection as one end of a route, for the route editor.
class DigipeaterRouteEndpoint {
public:
    explicit DigipeaterRouteEndpoint(std::string id, std::optional<std::string> name = std::nullopt)
        : name(std::move(name)), id_(std::move(id)) {}

    // The connection's id.
    const std::string& id() const { return id_; }
    // The connection's display name.
    Observable<std::optional<std::string>> name;

    // Same id; names take no part.
    friend bool operator==(const DigipeaterRouteEndpoint& a, const DigipeaterRouteEndpoint& b) {
        return a.id_ == b.id_;
    }

private:
    std::string id_;
};

class DigipeaterRoute {
public:
    static constexpr std::string_view DEFAULT_ALIAS_PATTERN = "WIDE1-1";

    // No endpoints, the default pattern.
    DigipeaterRoute();
    // From its stored text. Parts after the third are ignored; a text of fewer
    // than three parts leaves the missing ones at their defaults (an empty
    // third part is an empty pattern).
    explicit DigipeaterRoute(std::string_view delimited);

    DigipeaterRoute(const DigipeaterRoute&) = delete;
    DigipeaterRoute& operator=(const DigipeaterRoute&) = delete;
    ~DigipeaterRoute();

    // Connection ids.
    Observable<std::optional<std::string>> fromEndpoint;
    Observable<std::optional<std::string>> toEndpoint;
    // A new pattern takes effect at the next match.
    Observable<std::string> aliasPattern{std::string(DEFAULT_ALIAS_PATTERN)};

    // A new endpoint (id only) or nothing; setting stores the id.
    std::optional<DigipeaterRouteEndpoint> fromEndpointObject() const;
    void setFromEndpointObject(const std::optional<DigipeaterRouteEndpoint>& endpoint);
    std::optional<DigipeaterRouteEndpoint> toEndpointObject() const;
    void setToEndpointObject(const std::optional<DigipeaterRouteEndpoint>& endpoint);

    // The stored text; an absent endpoint is written empty.
    std::string delimited() const;

    // Whether the alias' text form (with "*" when used) matches the pattern
    // from its start. A pattern that does not compile matches nothing and is
    // logged as not a valid regex at every call.
    bool matches(const Callsign& alias) const;

private:
    struct CompiledPattern;
    mutable std::unique_ptr<CompiledPattern> compiled_;
};

}  // namespace tessaly
