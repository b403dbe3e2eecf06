#pragma once

// One KISS frame as the TNC and the device extensions see it:
//
//   FEND | type byte | [subcommand, hardware frames only] | payload | FEND
//
// The type byte is kept whole: its high nibble (the TNC port) is never split
// off, so a port-1 data frame is command 0x10. The payload is held unescaped.

#include "tessaly/BufferCursor.hpp"
#include "tessaly/Bytes.hpp"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

class KissComand {
public:
    // The KISS type bytes of port 0. They live in their own scope because the
    // payload field is called `data` too.
    struct Code {
        static constexpr uint8_t data = 0;
        static constexpr uint8_t txDelay = 1;
        static constexpr uint8_t persist = 2;
        static constexpr uint8_t slot = 3;
        static constexpr uint8_t txTail = 4;
        static constexpr uint8_t duplex = 5;
        // A device-specific subcommand byte follows the type byte.
        static constexpr uint8_t hardware = 6;
    };

    KissComand(uint8_t command, std::optional<uint8_t> subcommand, std::optional<Bytes> data);
    // The one-byte parameter form: the value is the whole payload.
    static KissComand withValue(uint8_t command, std::optional<uint8_t> subcommand, std::optional<uint8_t> value);

    uint8_t command;
    std::optional<uint8_t> subcommand;
    Bytes data;

    // The first payload byte; 0 when the payload is empty.
    uint8_t value() const { return data.empty() ? 0 : data.front(); }

    // An integer read from the first bytes of the payload. `littleEndian`
    // reads them little-endian; `bigEndian` and `unknown` read them big-endian.
    // A payload shorter than the type is read as far as it goes, as if the
    // missing high bytes were zero.
    template <std::integral T>
    T value(ByteOrder sourceByteOrder) const;

    // The payload as UTF-8 text; nothing when it is not valid UTF-8.
    std::optional<std::string> message() const;

    // "KISS Command: 6:40 - 01 ff" (payload as text when it is UTF-8, else hex).
    std::string description() const;
};

template <std::integral T>
T KissComand::value(ByteOrder sourceByteOrder) const {
    const std::size_t count = std::min(sizeof(T), data.size());
    Bytes bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
    if (count > 1 && sourceByteOrder != ByteOrder::littleEndian) std::reverse(bytes.begin(), bytes.end());
    using Unsigned = std::make_unsigned_t<T>;
    Unsigned result = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        result = static_cast<Unsigned>(result | (static_cast<Unsigned>(bytes[i]) << (8 * i)));
    }
    return static_cast<T>(result);
}

}  // namespace tessaly
