// Feeds arbitrary bytes to the text decoders (ASCII85, base-91, the cursor's
// hexadecimal readers, UTF-8 with its ISO 8859-1 fallback): nothing may
// crash, and every encoding must round-trip where it is defined to.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "tessaly/ASCII85.hpp"
#include "tessaly/Base91.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/HexText.hpp"
#include "tessaly/UTF8.hpp"

namespace {

// A failed check aborts, which the fuzzer reports as a crash on the input.
void check(bool condition) {
    if (!condition) std::abort();
}

void ascii85(std::span<const uint8_t> bytes) {
    // The decoder's result is ignored: arbitrary text only has to be read without crashing.
    tessaly::decodeASCII85(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const std::string text = tessaly::encodeASCII85(bytes);
    // Each encoded character is in the range from "!" to "u", or is "z".
    for (char c : text) check((c >= '!' && c <= 'u') || c == 'z');
    check(tessaly::decodeASCII85(text) == tessaly::Bytes(bytes.begin(), bytes.end()));
}

void base91(FuzzedDataProvider& in, std::span<const uint8_t> bytes) {
    tessaly::decodeBase91(bytes);
    // A width from 1 to 6 gives at most 91^6 − 1, which fits both int64_t and a double exactly, so
    // the round trip below can compare with ==.
    const int width = in.ConsumeIntegralInRange<int>(1, 6);
    // Any double, even NaN or infinity, must give exactly `width` characters.
    check(tessaly::encodeBase91(in.ConsumeFloatingPoint<double>(), width).size() == static_cast<size_t>(width));
    const double value = static_cast<double>(in.ConsumeIntegralInRange<int64_t>(0, static_cast<int64_t>(std::pow(91, width)) - 1));
    check(tessaly::decodeBase91(tessaly::encodeBase91(value, width)) == value);
}

void hex(std::span<const uint8_t> bytes) {
    const std::string text = tessaly::hexEncoded(bytes);
    // Each byte takes two characters plus one separator between bytes, so n bytes give 3n − 1
    // characters and none give an empty string.
    check(text.size() == (bytes.empty() ? 0 : bytes.size() * 3 - 1));
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Each pair starts at 3·i and is read back on its own by the cursor's hexadecimal reader.
        tessaly::BufferCursor pair(std::string_view(text).substr(3 * i, 2));
        check(pair.nextHexEncodedUInt8() == bytes[i]);
    }
}

void utf8(std::span<const uint8_t> bytes) {
    const std::string text = tessaly::textFromUTF8OrLatin1(bytes);
    // The result must be valid UTF-8 whatever the input. Valid input comes through with its length
    // unchanged, while other input may grow in the ISO 8859-1 fallback.
    check(tessaly::isValidUTF8(text));
    if (tessaly::isValidUTF8(bytes)) check(text.size() == bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // At most 256 bytes are taken for the shared buffer; what is left of the input feeds base91's
    // width and numbers.
    const auto bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 256));
    ascii85(bytes);
    base91(in, bytes);
    hex(bytes);
    utf8(bytes);
    return 0;
}
