#pragma once

// A set of up to eight flags held in one byte and stored by its raw value.
// Derived types name their members; every raw value 0 to 255 is a valid set,
// bits without a name are carried unchanged.
//
//   class Scope : public OptionSet<Scope> { ... static constexpr Scope local() ... };
//   Scope both = Scope::local() | Scope::internet();     // raw 3
//   both.contains(Scope::local());                       // true

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tessaly {

template <typename Derived>
class OptionSet {
public:
    constexpr OptionSet() = default;
    constexpr explicit OptionSet(uint8_t rawValue) : raw_(rawValue) {}

    // The union of the members' bits; an empty list is raw 0.
    static constexpr Derived of(std::initializer_list<Derived> members) {
        uint8_t raw = 0;
        for (const Derived member : members) raw = uint8_t(raw | member.rawValue());
        return Derived(raw);
    }

    constexpr uint8_t rawValue() const { return raw_; }
    constexpr bool isEmpty() const { return raw_ == 0; }
    // Every bit of `other` is set here too (the empty set is contained in any).
    constexpr bool contains(Derived other) const { return (raw_ & other.rawValue()) == other.rawValue(); }
    // Some bit is set in both.
    constexpr bool intersects(Derived other) const { return (raw_ & other.rawValue()) != 0; }
    constexpr bool isSubset(Derived other) const { return (raw_ & ~other.rawValue()) == 0; }
    constexpr bool isSuperset(Derived other) const { return contains(other); }
    constexpr bool isDisjoint(Derived other) const { return !intersects(other); }

    constexpr Derived unionWith(Derived other) const { return Derived(uint8_t(raw_ | other.rawValue())); }
    constexpr Derived intersection(Derived other) const { return Derived(uint8_t(raw_ & other.rawValue())); }
    constexpr Derived symmetricDifference(Derived other) const { return Derived(uint8_t(raw_ ^ other.rawValue())); }
    constexpr Derived subtracting(Derived other) const { return Derived(uint8_t(raw_ & ~other.rawValue())); }

    constexpr Derived operator|(Derived other) const { return unionWith(other); }
    constexpr Derived operator&(Derived other) const { return intersection(other); }
    constexpr Derived operator^(Derived other) const { return symmetricDifference(other); }
    constexpr Derived& operator|=(Derived other) { raw_ = uint8_t(raw_ | other.rawValue()); return self(); }
    constexpr Derived& operator&=(Derived other) { raw_ = uint8_t(raw_ & other.rawValue()); return self(); }
    constexpr Derived& operator^=(Derived other) { raw_ = uint8_t(raw_ ^ other.rawValue()); return self(); }

    // The in-place forms; insert and update add the bits, remove clears them.
    constexpr Derived& insert(Derived other) { return *this |= other; }
    constexpr Derived& update(Derived other) { return *this |= other; }
    constexpr Derived& remove(Derived other) { raw_ = uint8_t(raw_ & ~other.rawValue()); return self(); }

    // The generic text of a record with one field, as log lines show it:
    // "Scope(rawValue: 3)".
    std::string description() const { return std::string(Derived::typeName) + "(rawValue: " + std::to_string(raw_) + ")"; }

    friend constexpr bool operator==(OptionSet a, OptionSet b) { return a.raw_ == b.raw_; }

private:
    constexpr Derived& self() { return static_cast<Derived&>(*this); }

    uint8_t raw_ = 0;
};

}  // namespace tessaly
