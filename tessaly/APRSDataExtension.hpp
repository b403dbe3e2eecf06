#pragma once

// One position data extension: the seven characters after a plain position
// ("088/036", "PHG5132", "RNG0050", "DFS2360", an area-object descriptor) or a
// value taken from the comment (signpost "{55}"). Packets keep them in the
// order decoded.
//
// PHG and DFS carry codes, one digit each:
//   code         0   1   2    3    4    5    6    7     8     9
//   power W      0   1   4    9    16   25   36   49    64    81     code²
//   height ft    10  20  40   80   160  320  640  1280  2560  5120   10 x 2^code
//   directivity  0   45  90   135  180  225  270  315   360   -      45 x code
//   gain dB      the code itself
// Decoded payloads, recipes and the writers all hold height in metres and
// gain in decibels, so that a decoded PHG5132 is written back as PHG5132.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tessaly {

class AreaObject;
class APRSDataExtensionRecipe;

class APRSDataExtension {
public:
    static constexpr int codeCourseAndSpeed = 1;
    static constexpr int codeWindDirectionAndSpeed = 2;
    static constexpr int codePHG = 3;
    static constexpr int codeRadioRange = 4;
    static constexpr int codeDFS = 5;
    static constexpr int codeAreaObject = 6;
    static constexpr int codeSignpost = 7;

    // Degrees; metres per second.
    struct CourseAndSpeed { double course = 0; double speed = 0; };
    // Degrees; metres per second.
    struct WindDirectionAndSpeed { double direction = 0; double speed = 0; };
    // Watts, metres, decibels, degrees.
    struct PHG { double power = 0; double height = 0; double gain = 0; double directivity = 0; };
    // Metres.
    struct RadioRange { double range = 0; };
    // Strength digit 0 to 9; metres, decibels, degrees.
    struct DFS { int strength = 0; double height = 0; double gain = 0; double directivity = 0; };
    // Shared with the descriptor it was read from; its line width may be set later.
    struct Area { std::shared_ptr<AreaObject> areaObject; };
    struct Signpost { std::string text; };

    using Value = std::variant<CourseAndSpeed, WindDirectionAndSpeed, PHG, RadioRange, DFS, Area, Signpost>;

    APRSDataExtension(Value value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose

    static APRSDataExtension courseAndSpeed(double course, double speed) { return APRSDataExtension(Value(CourseAndSpeed{course, speed})); }
    static APRSDataExtension windDirectionAndSpeed(double direction, double speed) {
        return APRSDataExtension(Value(WindDirectionAndSpeed{direction, speed}));
    }
    static APRSDataExtension phg(double power, double height, double gain, double directivity) {
        return APRSDataExtension(Value(PHG{power, height, gain, directivity}));
    }
    static APRSDataExtension radioRange(double range) { return APRSDataExtension(Value(RadioRange{range})); }
    static APRSDataExtension dfs(int strength, double height, double gain, double directivity) {
        return APRSDataExtension(Value(DFS{strength, height, gain, directivity}));
    }
    static APRSDataExtension area(std::shared_ptr<AreaObject> areaObject) {
        return APRSDataExtension(Value(Area{std::move(areaObject)}));
    }
    static APRSDataExtension signpost(std::string text) { return APRSDataExtension(Value(Signpost{std::move(text)})); }

    // Built by the application from its editors' values, taken as they come;
    // nothing for a code outside 1 to 7, or for an area object without one.
    static std::optional<APRSDataExtension> from(int code, const APRSDataExtensionRecipe& recipe);

    // Table entries at the code's absolute value, the last entry for larger
    // codes (power 12 gives 81 W). Height in metres; gain in decibels.
    static double powerFromCode(int code);
    static double heightFromCode(int code);
    static double gainFromCode(int code);
    static double directivityFromCode(int code);
    // The code of the nearest table entry (the lower code on a tie; 0 for a
    // value that is not a number). Height is given in metres and matched in
    // whole feet.
    static int powerCode(double watts);
    static int heightCode(double metres);
    static int directivityCode(double degrees);
    // Decibels truncated to a whole number; 0 when that does not fit.
    static int gainCode(double decibels);

    // Metres: the range of a PHG station, or of a radio range; 0 for the rest.
    static double calculateRange(const APRSDataExtension& extension);

    const Value& value() const { return value_; }
    Value& value() { return value_; }
    // The case's position in the list above, plus one.
    int code() const { return static_cast<int>(value_.index()) + 1; }

    template <typename T>
    const T* as() const { return std::get_if<T>(&value_); }
    template <typename T>
    T* as() { return std::get_if<T>(&value_); }

    // Same case and equal payloads; area objects compare by shape and
    // descriptor text.
    friend bool operator==(const APRSDataExtension& a, const APRSDataExtension& b);

private:
    Value value_;
};

// The values the application keeps for the extension it is editing.
class APRSDataExtensionRecipe {
public:
    virtual ~APRSDataExtensionRecipe() = default;
    virtual double course() const = 0;     // degrees
    virtual double direction() const = 0;  // degrees
    virtual double speed() const = 0;      // metres per second
    virtual double power() const = 0;      // watts
    virtual int strength() const = 0;      // 0 to 9
    virtual double height() const = 0;     // metres
    virtual double gain() const = 0;       // decibels
    virtual double directivity() const = 0;  // degrees
    virtual double range() const = 0;        // metres
    virtual std::shared_ptr<AreaObject> areaObject() const = 0;  // none when null
    virtual std::string signpost() const = 0;
};

}  // namespace tessaly
