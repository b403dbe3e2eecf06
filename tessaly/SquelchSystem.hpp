#pragma once

// What opens a voice channel's squelch: a transmitted tone ("T"), a
// CTCSS tone the receiver needs ("C"), or a DCS code ("D"). A DCS code is
// held as the decimal number its three octal digits form: code 023 is 23.

#include <cstdint>

#include "tessaly/Measurement.hpp"

namespace tessaly {

class SquelchSystem {
public:
    enum class Kind : uint8_t { tone, ctcss, dcs };

    static SquelchSystem tone(Frequency frequency) { return {Kind::tone, frequency, 0}; }
    static SquelchSystem ctcss(Frequency frequency) { return {Kind::ctcss, frequency, 0}; }
    static SquelchSystem dcs(int64_t code) { return {Kind::dcs, {}, code}; }

    Kind kind() const { return kind_; }
    // The tone of `tone` and `ctcss`; zero hertz for `dcs`.
    const Frequency& frequency() const { return frequency_; }
    // The code of `dcs`; 0 for the tones.
    int64_t code() const { return code_; }

    // Same kind and equal value (measurements compare across units).
    friend bool operator==(const SquelchSystem& a, const SquelchSystem& b) {
        if (a.kind_ != b.kind_) return false;
        return a.kind_ == Kind::dcs ? a.code_ == b.code_ : a.frequency_ == b.frequency_;
    }

private:
    SquelchSystem(Kind kind, Frequency frequency, int64_t code) : kind_(kind), frequency_(frequency), code_(code) {}

    Kind kind_;
    Frequency frequency_;
    int64_t code_;
};

}  // namespace tessaly
