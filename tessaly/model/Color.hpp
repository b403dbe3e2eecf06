#pragma once

// A colour as the station model stores and compares it: red, green, blue and
// alpha from 0 to 1, plus the space the colour was made in. Stored track
// colours travel as hexadecimal text:
//
//   "#rrggbb"     hexRGBColor()      "#ff0000"
//   "#rrggbbaa"   hexRGBaColor()     "#ff000080"
//   "f80", "#ff0000", "ff000080"     fromHexString()
//
// Greys made as greys (black, grey, white) keep the gray space, so that grey
// and black blended half with white stay two different colours although
// their components are the same; every other colour is RGB. Components are
// the same numbers in either space, so the text forms, the brightness test and
// the component forms never depend on it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

class Color {
public:
    enum class Space : uint8_t { rgb, gray };

    struct Components {
        double red = 0;
        double green = 0;
        double blue = 0;
        double alpha = 0;
        friend bool operator==(const Components&, const Components&) = default;
    };

    // Opaque black in RGB.
    constexpr Color() = default;
    static constexpr Color rgb(double red, double green, double blue, double alpha = 1) {
        return Color(Space::rgb, red, green, blue, alpha);
    }
    // A grey of the given whiteness (0 black, 1 white).
    static constexpr Color gray(double white, double alpha = 1) {
        return Color(Space::gray, white, white, white, alpha);
    }

    // Reads hexadecimal text; never fails. Characters that are neither ASCII
    // letters nor digits are trimmed from both ends (so a leading "#"); the
    // rest is read as one hexadecimal number (its leading hexadecimal digits,
    // 0 when there are none). By the length of the trimmed text: 3 is RGB (each
    // digit times 17), 6 RRGGBB and 8 RRGGBBAA; any other length gives a fully
    // transparent red (1, 0, 0, 0).
    static Color fromHexString(std::string_view text);

    // The platform's fixed named colours.
    static constexpr Color black() { return gray(0); }
    static constexpr Color white() { return gray(1); }
    static constexpr Color grayColor() { return gray(0.5); }
    static constexpr Color red() { return rgb(1, 0, 0); }
    static constexpr Color green() { return rgb(0, 1, 0); }
    static constexpr Color blue() { return rgb(0, 0, 1); }
    static constexpr Color cyan() { return rgb(0, 1, 1); }
    static constexpr Color yellow() { return rgb(1, 1, 0); }
    static constexpr Color purple() { return rgb(0.5, 0, 0.5); }

    // Each component moved `fraction` of the way towards `other`'s (alpha
    // too), as an RGB colour.
    Color blended(double fraction, const Color& other) const;

    Space space() const { return space_; }
    Components rgbComponents() const { return {red_, green_, blue_, alpha_}; }

    // "#rrggbb" / "#rrggbbaa": each component times 255, truncated (0.5 gives
    // 7f), lower-case. Components outside 0 to 1 are written as their nearest
    // end; NaN as 0.
    std::string hexRGBColor() const;
    std::string hexRGBaColor() const;

    // 299 red + 587 green + 114 blue is at least 500.
    bool isLight() const;

    // The components in the order red, green, blue, alpha, for drawing code.
    std::array<double, 4> metalClear() const { return {red_, green_, blue_, alpha_}; }
    std::array<float, 4> vectorRGBA() const {
        return {static_cast<float>(red_), static_cast<float>(green_), static_cast<float>(blue_),
                static_cast<float>(alpha_)};
    }

    // Same space and exactly the same components.
    friend bool operator==(const Color&, const Color&) = default;

private:
    constexpr Color(Space space, double red, double green, double blue, double alpha)
        : space_(space), red_(red), green_(green), blue_(blue), alpha_(alpha) {}

    Space space_ = Space::rgb;
    double red_ = 0;
    double green_ = 0;
    double blue_ = 0;
    double alpha_ = 1;
};

}  // namespace tessaly
