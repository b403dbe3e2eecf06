#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// A 128-bit universally unique identifier; text form in upper-case hex with
// hyphens ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
class Uuid {
public:
    // The nil identifier (all zeros).
    Uuid() = default;
    explicit Uuid(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A new random identifier.
    static Uuid generate();
    // Parses either case, with hyphens; nothing for malformed text.
    static std::optional<Uuid> fromString(std::string_view text);

    std::string toString() const;
    const std::array<uint8_t, 16>& bytes() const { return bytes_; }
    bool isNil() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::Uuid> {
    std::size_t operator()(const tessaly::Uuid& uuid) const noexcept {
        std::size_t h = 1469598103934665603ull;
        for (uint8_t b : uuid.bytes()) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
