#pragma once

// One position data extension: the seven characters after a plain position
// ("088/036", "PHG5132", "RNG0050", "DFS2360", an area-object descriptor) or a
// value taken from the comment (signpost "{55}"). Packets keep them in the
// order decoded.

#include <memory>
#include <string>
#include <variant>

namespace tessaly {

class AreaObject;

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
    // As decoded: watts, feet, gain as a power ratio, degrees.
    struct PHG { double power = 0; double height = 0; double gain = 0; double directivity = 0; };
    // Metres.
    struct RadioRange { double range = 0; };
    // Strength digit 0 to 9; feet, decibels, degrees.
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

}  // namespace tessaly
