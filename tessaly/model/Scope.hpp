#pragma once

#include <cstdint>
#include <functional>

namespace tessaly {

// Where a packet, entity, message or beacon may travel. A one-byte option set
// stored by its raw value: private 0 (nowhere), local 1 (radio), internet 2
// (APRS-IS), all 255.
class Scope {
public:
    static constexpr uint8_t privateValue = 0;
    static constexpr uint8_t localValue = 1;
    static constexpr uint8_t internetValue = 2;
    static constexpr uint8_t allValue = 255;

    constexpr Scope() = default;
    constexpr explicit Scope(uint8_t rawValue) : raw_(rawValue) {}

    static constexpr Scope private_() { return Scope(privateValue); }
    static constexpr Scope local() { return Scope(localValue); }
    static constexpr Scope internet() { return Scope(internetValue); }
    static constexpr Scope all() { return Scope(allValue); }

    constexpr uint8_t rawValue() const { return raw_; }
    constexpr bool isEmpty() const { return raw_ == 0; }
    // Every bit of `other` is set here too (an empty set is contained in any).
    constexpr bool contains(Scope other) const { return (raw_ & other.raw_) == other.raw_; }
    // Some bit is set in both.
    constexpr bool intersects(Scope other) const { return (raw_ & other.raw_) != 0; }

    constexpr Scope operator|(Scope other) const { return Scope(uint8_t(raw_ | other.raw_)); }
    constexpr Scope operator&(Scope other) const { return Scope(uint8_t(raw_ & other.raw_)); }
    constexpr Scope& operator|=(Scope other) { raw_ = uint8_t(raw_ | other.raw_); return *this; }
    constexpr Scope& operator&=(Scope other) { raw_ = uint8_t(raw_ & other.raw_); return *this; }
    constexpr Scope& remove(Scope other) { raw_ = uint8_t(raw_ & ~other.raw_); return *this; }

    friend constexpr bool operator==(Scope, Scope) = default;

private:
    uint8_t raw_ = 0;
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::Scope> {
    std::size_t operator()(tessaly::Scope scope) const noexcept { return scope.rawValue(); }
};
