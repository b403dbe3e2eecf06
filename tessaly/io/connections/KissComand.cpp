/*
 * Builds KISS commands and turns their payload into text. An absent data or value becomes an empty
 * payload. message() gives text only for valid UTF-8, and description() shows that text when there
 * is some and hex bytes otherwise.
 */
#include "tessaly/io/connections/KissComand.hpp"

#include "tessaly/HexText.hpp"
#include "tessaly/UTF8.hpp"

#include <utility>

namespace tessaly {

KissComand::KissComand(uint8_t command, std::optional<uint8_t> subcommand, std::optional<Bytes> data)
    : command(command), subcommand(subcommand), data(data ? std::move(*data) : Bytes{}) {}

KissComand KissComand::withValue(uint8_t command, std::optional<uint8_t> subcommand, std::optional<uint8_t> value) {
    return KissComand(command, subcommand, value ? Bytes{*value} : Bytes{});
}

std::optional<std::string> KissComand::message() const {
    if (!isValidUTF8(data)) return std::nullopt;
    return stringOf(data);
}

std::string KissComand::description() const {
    // An empty payload is valid UTF-8 and gives "", so the description then ends in " - ".
    const std::string payload = message().value_or(hexEncoded(data));
    std::string text = "KISS Command: " + std::to_string(command);
    if (subcommand) text += ":" + std::to_string(*subcommand);
    return text + " - " + payload;
}

}  // namespace tessaly
