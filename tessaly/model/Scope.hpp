#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "tessaly/model/OptionSet.hpp"

namespace tessaly {

// Where a packet, entity, message or beacon may travel. A one-byte option set
// stored by its raw value: private 0 (nowhere), local 1 (radio), internet 2
// (APRS-IS), all 255. A connection sends a packet when the connection's scope
// is contained in the packet's, so private reaches none and all every one.
class Scope : public OptionSet<Scope> {
public:
    static constexpr std::string_view typeName = "Scope";
    static constexpr uint8_t privateValue = 0;
    static constexpr uint8_t localValue = 1;
    static constexpr uint8_t internetValue = 2;
    static constexpr uint8_t allValue = 255;

    constexpr Scope() = default;
    constexpr explicit Scope(uint8_t rawValue) : OptionSet(rawValue) {}

    static constexpr Scope private_() { return Scope(privateValue); }
    static constexpr Scope local() { return Scope(localValue); }
    static constexpr Scope internet() { return Scope(internetValue); }
    static constexpr Scope all() { return Scope(allValue); }
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::Scope> {
    std::size_t operator()(tessaly::Scope scope) const noexcept { return scope.rawValue(); }
};
