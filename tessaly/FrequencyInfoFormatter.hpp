#pragma once

// Reads and writes the short text by which an APRS comment announces a voice
// channel:
//
//   146.94 MHz T100 -060 R25m
//   |          |    |    range: "R", a number, "k"/"km" or "m"/"mi"
//   |          |    offset in tens of kHz ("+060" = +600 kHz), or "+0.6 MHz",
//   |          |    or "(+)"/"(-)" for the band's standard offset
//   |          squelch: T tone, C CTCSS, D DCS (lower case: narrow channel),
//   |          also "PL 88.5", "CTCSS: 100", "T OFF"
//   frequency in MHz, two to five decimals, then an optional data rate
//
// Reading finds each token anywhere in free text, in the order frequency,
// offset, standard offset, squelch, range; the frequency must appear exactly
// once, every other token is taken at its first appearance. Each understood
// token is cut out of the text (with the blanks around it that belong to
// it), so the rest stays behind as the comment. Letters match in either
// case, except in "(+)"/"(-)"; digits and blanks are ASCII.
//
// Reading keeps no state and may run on any thread. Writing only reads the
// formatter's style.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/FrequencyInfo.hpp"
#include "tessaly/Measurement.hpp"

namespace tessaly {

class FrequencyInfoFormatter {
public:
    // Short selects the compact forms that go on the air; the others write
    // the squelch kind as a word and the frequency and offset with units.
    enum class UnitStyle : uint8_t { short_ = 1, medium = 2, long_ = 3 };

    UnitStyle unitStyle = UnitStyle::short_;

    // The 55 CTCSS tones in hertz, each under its whole-number part.
    static const std::map<int64_t, Frequency>& toneTable();
    // The 112 DCS codes (octal digits read as decimal: 023 is 23), ascending.
    static const std::vector<int64_t>& dcsCodeTable();

    // Takes the announcement out of `text`: on a result the understood tokens
    // are removed; without one the text is unchanged, except that a frequency
    // token whose number does not convert is already removed.
    static std::optional<FrequencyInfo> extractFrequency(std::string& text);
    // The same, leaving `text` as it is: on a result, what is left of the
    // text goes to `rest` (untouched otherwise).
    static std::optional<FrequencyInfo> extractFrequency(std::string_view text, std::string& rest);
    // The same on a copy of the text.
    static std::optional<FrequencyInfo> frequency(std::string_view text);
    // The frequency number (without rate or unit) of the first frequency
    // token of the text.
    static std::optional<std::string_view> firstFrequencyNumber(std::string_view text);

    // Frequency, squelch, offset and range parts, each with its own leading
    // blank.
    std::string string(const FrequencyInfo& info) const;
    // An empty text succeeds without touching `result`; otherwise succeeds
    // when the text holds an announcement, which goes to `result` when given.
    bool getObjectValue(std::optional<FrequencyInfo>* result, std::string_view text) const;

    // The instance FrequencyInfo writes its description with (short style).
    static const FrequencyInfoFormatter& shared();

    // A token found in the text: its byte range and captured parts.
    struct Token;

private:
    static std::optional<FrequencyInfo> readAnnouncement(std::string& text, const Token& frequencyToken);

    std::string frequencyText(const FrequencyInfo& info) const;
    std::string squelchText(const FrequencyInfo& info) const;
    std::string offsetText(const FrequencyInfo& info) const;
    std::string rangeText(const FrequencyInfo& info) const;
};

}  // namespace tessaly
