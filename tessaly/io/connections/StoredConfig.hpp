#pragma once

// The stored form of a connection: one flat JSON object into which the
// connection base, the packet connection, the AX.25 settings and the
// transport each write their own keys, and from which each reads them back
// with its own defaults for absent keys.
//
//   {"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "name": "TNC", "autoStart": true,
//    "callsign": null, "ssid": "9", "digipeaterPath": "WIDE1-1,WIDE2-1",
//    "txDelay": 30, "duplex": false, "devicePath": "/dev/ttyUSB0", "baud": 9600, ...}
//
// StoredReader reads such an object strictly: a present key whose value has
// the wrong type, or a number outside the range of its field, throws
// ConfigDecodingError, and so does a missing required key. A connection that
// does not decode is not made.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaly/Errors.hpp"

namespace tessaly {

using StoredObject = nlohmann::json;

class ConfigDecodingError : public Error {
public:
    enum class Case {
        notAnObject,
        keyNotFound,
        typeMismatch,
        valueOutOfRange,
        unknownType,
        corruptedText,
    };

    static ConfigDecodingError notAnObject();
    // "No value for key \"name\""
    static ConfigDecodingError keyNotFound(std::string key);
    // "Expected text for key \"name\""; `expected` names the kind of value.
    static ConfigDecodingError typeMismatch(std::string key, std::string_view expected);
    // "Value 300 for key \"txDelay\" is out of range"
    static ConfigDecodingError valueOutOfRange(std::string key, std::string_view value);
    // "Unknown connection type \"Foo\"" (key "type").
    static ConfigDecodingError unknownType(std::string_view typeName);
    // "The value of key \"config\" is not JSON: <reason>"
    static ConfigDecodingError corruptedText(std::string key, std::string_view reason);

    Case errorCase() const { return case_; }
    // The key concerned; empty for notAnObject.
    const std::string& key() const { return key_; }

private:
    ConfigDecodingError(Case c, std::string key, const std::string& description);

    Case case_;
    std::string key_;
};

class StoredReader {
public:
    // Throws ConfigDecodingError notAnObject unless `object` is a JSON object.
    explicit StoredReader(const StoredObject& object);

    bool has(std::string_view key) const;

    // Required text.
    std::string text(std::string_view key) const;
    // Text; an absent key or null gives none.
    std::optional<std::string> optionalText(std::string_view key) const;
    // Boolean; an absent key gives `absent`.
    bool flag(std::string_view key, bool absent) const;
    // A number of any kind; an absent key gives none.
    std::optional<double> optionalNumber(std::string_view key) const;

    // An integer that fits I. Whole numbers written as reals (9600.0) are taken;
    // other reals, texts and the like throw typeMismatch, numbers that do not
    // fit throw valueOutOfRange.
    template <class I>
    I integer(std::string_view key) const {
        return narrow<I>(key, requiredWhole(key));
    }
    template <class I>
    std::optional<I> optionalInteger(std::string_view key) const {
        if (!has(key)) return std::nullopt;
        return narrow<I>(key, requiredWhole(key));
    }

private:
    // A whole number, as signed or unsigned 64 bits.
    struct Whole {
        bool negative = false;
        uint64_t magnitude = 0;
    };

    const StoredObject* find(std::string_view key) const;
    Whole requiredWhole(std::string_view key) const;
    [[noreturn]] static void outOfRange(std::string_view key, const Whole& whole);

    template <class I>
    static I narrow(std::string_view key, const Whole& whole) {
        if (whole.negative) {
            // Magnitude of a negative int64 is at most 2^63.
            const int64_t value = whole.magnitude == (uint64_t(1) << 63) ? INT64_MIN : -int64_t(whole.magnitude);
            if (!std::in_range<I>(value)) outOfRange(key, whole);
            return static_cast<I>(value);
        }
        if (!std::in_range<I>(whole.magnitude)) outOfRange(key, whole);
        return static_cast<I>(whole.magnitude);
    }

    const StoredObject& object_;
};

}  // namespace tessaly
