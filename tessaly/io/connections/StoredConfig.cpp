/*
 * Builds the ConfigDecodingError values, each carrying its case, the key and a description that
 * quotes the key, and implements StoredReader's typed lookups over one JSON object. Each accessor
 * finds the key, then either returns a default for absence or throws keyNotFound, and throws
 * typeMismatch when the JSON kind is wrong. Integers pass through requiredWhole, which turns any
 * integral JSON number into a sign and a 64-bit magnitude; the header's narrow template then
 * checks the target type's range and calls outOfRange.
 */
#include "tessaly/io/connections/StoredConfig.hpp"

#include <cmath>

namespace tessaly {

namespace {

// Wraps the key in double quotes for descriptions, e.g. txDelay becomes "txDelay".
std::string keyText(std::string_view key) { return "\"" + std::string(key) + "\""; }

}  // namespace

ConfigDecodingError::ConfigDecodingError(Case c, std::string key, const std::string& description)
    : Error(description), case_(c), key_(std::move(key)) {}

ConfigDecodingError ConfigDecodingError::notAnObject() {
    // No key applies, so key() returns an empty string for this case.
    return ConfigDecodingError(Case::notAnObject, {}, "The stored connection is not an object");
}

ConfigDecodingError ConfigDecodingError::keyNotFound(std::string key) {
    const std::string description = "No value for key " + keyText(key);
    return ConfigDecodingError(Case::keyNotFound, std::move(key), description);
}

ConfigDecodingError ConfigDecodingError::typeMismatch(std::string key, std::string_view expected) {
    const std::string description = "Expected " + std::string(expected) + " for key " + keyText(key);
    return ConfigDecodingError(Case::typeMismatch, std::move(key), description);
}

ConfigDecodingError ConfigDecodingError::valueOutOfRange(std::string key, std::string_view value) {
    const std::string description = "Value " + std::string(value) + " for key " + keyText(key) + " is out of range";
    return ConfigDecodingError(Case::valueOutOfRange, std::move(key), description);
}

ConfigDecodingError ConfigDecodingError::unknownType(std::string_view typeName) {
    // The key is always "type"; the offending type name appears only in the description.
    return ConfigDecodingError(Case::unknownType, "type", "Unknown connection type " + keyText(typeName));
}

ConfigDecodingError ConfigDecodingError::corruptedText(std::string key, std::string_view reason) {
    const std::string description = "The value of key " + keyText(key) + " is not JSON: " + std::string(reason);
    return ConfigDecodingError(Case::corruptedText, std::move(key), description);
}

// Checking once here lets every accessor call object_.find directly. The reader keeps a reference,
// so the object must outlive it.
StoredReader::StoredReader(const StoredObject& object) : object_(object) {
    if (!object.is_object()) throw ConfigDecodingError::notAnObject();
}

const StoredObject* StoredReader::find(std::string_view key) const {
    auto found = object_.find(key);
    // Returns a pointer into the object, or null when the key is absent.
    return found == object_.end() ? nullptr : &*found;
}

bool StoredReader::has(std::string_view key) const { return find(key) != nullptr; }

std::string StoredReader::text(std::string_view key) const {
    const auto* value = find(key);
    if (!value) throw ConfigDecodingError::keyNotFound(std::string(key));
    if (!value->is_string()) throw ConfigDecodingError::typeMismatch(std::string(key), "text");
    return value->get<std::string>();
}

std::optional<std::string> StoredReader::optionalText(std::string_view key) const {
    const auto* value = find(key);
    // Null counts as absent only here; flag, optionalNumber and the integer reads treat a null
    // value as present with the wrong type.
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) throw ConfigDecodingError::typeMismatch(std::string(key), "text");
    return value->get<std::string>();
}

bool StoredReader::flag(std::string_view key, bool absent) const {
    const auto* value = find(key);
    if (!value) return absent;
    if (!value->is_boolean()) throw ConfigDecodingError::typeMismatch(std::string(key), "a boolean");
    return value->get<bool>();
}

std::optional<double> StoredReader::optionalNumber(std::string_view key) const {
    const auto* value = find(key);
    if (!value) return std::nullopt;
    if (!value->is_number()) throw ConfigDecodingError::typeMismatch(std::string(key), "a number");
    // Integers are converted too, so an unsigned value above 2^53 loses precision.
    return value->get<double>();
}

StoredReader::Whole StoredReader::requiredWhole(std::string_view key) const {
    const auto* value = find(key);
    if (!value) throw ConfigDecodingError::keyNotFound(std::string(key));
    // Non-negative integers may be stored as unsigned, which is how 18446744073709551615 arrives
    // here and stays exact.
    if (value->is_number_unsigned()) return {false, value->get<uint64_t>()};
    if (value->is_number_integer()) {
        const int64_t signedValue = value->get<int64_t>();
        if (signedValue >= 0) return {false, uint64_t(signedValue)};
        // Negation is done in unsigned arithmetic so that INT64_MIN works: 0 -
        // uint64(-9223372036854775808) gives 2^63. Likewise -5 becomes {true, 5}.
        return {true, uint64_t(0) - uint64_t(signedValue)};
    }
    if (value->is_number_float()) {
        const double real = value->get<double>();
        // Only finite whole reals such as 8.0 pass; 8.5, NaN and infinity fall through to
        // typeMismatch.
        if (std::isfinite(real) && std::trunc(real) == real) {
            // Beyond 2^63 in either direction it fits no field of ours.
            if (std::fabs(real) >= 9.2e18) {
                throw ConfigDecodingError::valueOutOfRange(std::string(key), value->dump());
            }
            // Below 9.2e18 in magnitude the cast stays inside int64, so it is defined.
            const auto whole = static_cast<int64_t>(real);
            if (whole >= 0) return {false, uint64_t(whole)};
            return {true, uint64_t(0) - uint64_t(whole)};
        }
    }
    // Reached by strings, booleans, null, objects, arrays and fractional reals.
    throw ConfigDecodingError::typeMismatch(std::string(key), "an integer");
}

// Rebuilds the decimal text from sign and magnitude so the description shows the stored value,
// e.g. {true, 1} gives "-1".
void StoredReader::outOfRange(std::string_view key, const Whole& whole) {
    std::string text = whole.negative ? "-" : "";
    text += std::to_string(whole.magnitude);
    throw ConfigDecodingError::valueOutOfRange(std::string(key), text);
}

}  // namespace tessaly
