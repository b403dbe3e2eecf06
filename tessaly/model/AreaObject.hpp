#pragma once

// A shape drawn on the map around an APRS object, carried in the object's
// comment as a descriptor text in one of three forms.
//
// Standard form (shapes 0-9; offsets as packet offsets, see below):
//
//   T  AA  CC  OO  [{W}]        "415/409", "41512409{3}"
//   |  |   |   |    line width, only when above 1
//   |  |   |   longitude offset, "%02d"
//   |  |   colour 0-15; a single digit written as "/d"
//   |  latitude offset, "%02d"
//   shape 0-9
//
//   A packet offset is sqrt(|degrees| x 1500), at most 99; degrees are its
//   square / 1500. The sign of an offset is not kept.
//
// Multiline form (closed polygons and polylines):
//
//   "}" L T S {P P} "{" [sequence]
//   L  style: a-c red, d-f yellow, g-i blue, j-l green (solid, dashed, double)
//   T  "0" closed polygon, "1" polyline
//   S  scale: the character of code n + 33; the unit of the points is
//      10^(n/20) x 0.0001 degrees
//   P  pairs of latitude and longitude, each the character of code
//      value/unit + 78 (codes 128-255 become two UTF-8 bytes)
//
// Own form, for shapes that need not follow APRS: "@" and the base64 of
//
//   byte 0 shape, 1 colour, 2 line width (1 when absent), 3 dash type, then
//   per point: latitude, longitude as 32-bit little-endian IEEE floats

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/Coordinate.hpp"
#include "tessaly/model/Color.hpp"

namespace tessaly {

class AreaObject {
public:
    enum class Shape : uint8_t {
        openCircle = 0,
        lineDownRight = 1,
        openEllipse = 2,
        openTriangle = 3,
        openBox = 4,
        filledCircle = 5,
        lineDownLeft = 6,
        filledEllipse = 7,
        filledTriangle = 8,
        filledBox = 9,
        closedPolygon = 10,
        polyline = 11,
    };

    // Each low colour is its high colour blended half with white.
    enum class Color : uint8_t {
        blackHigh = 0,
        blueHigh = 1,
        greenHigh = 2,
        cyanHigh = 3,
        redHigh = 4,
        violetHigh = 5,
        yellowHigh = 6,
        grayHigh = 7,
        blackLow = 8,
        blueLow = 9,
        greenLow = 10,
        cyanLow = 11,
        redLow = 12,
        violetLow = 13,
        yellowLow = 14,
        grayLow = 15,
    };

    enum class DashType : uint8_t { solid = 0, dashed = 1, doubleDashed = 2 };

    // Nothing for a raw value outside the enumeration.
    static std::optional<Shape> shapeFromRawValue(int64_t raw);
    static std::optional<Color> colorFromRawValue(int64_t raw);
    static std::optional<DashType> dashTypeFromRawValue(int64_t raw);

    // The drawing colour of an area colour. blackLow and grayHigh have the
    // same components but are different colours (RGB and gray space).
    static tessaly::Color nsColor(Color color);
    // The area colour whose drawing colour equals `color` exactly; blackHigh
    // when none does.
    static Color colorFrom(const tessaly::Color& color);

    // Drawn and skipped lengths in points; nothing for a solid line.
    static std::optional<std::vector<double>> lineDashPattern(DashType dashed);
    // More than two entries: doubleDashed; exactly two: dashed; otherwise solid.
    static DashType dashTypeFrom(const std::optional<std::vector<double>>& lineDashPattern);

    // Degrees to a packet offset: sqrt(|offset| x 1500), at most 99, rounded
    // half away from zero.
    static double convertToPacketOffset(double offset);
    // A packet offset back to degrees.
    static double convertFrom(double packetOffset);

    // The description is generated from the fields; the sequence starts absent.
    AreaObject(Shape shape, Color color, double scale, int64_t lineWidth, DashType dashed, bool aprsCompliant,
               std::vector<CoordinateSpan> offsets);

    // Reads a descriptor in any of the three forms (a whole text or a slice
    // of one); nothing when it is malformed. The description is the given
    // text itself.
    static std::optional<AreaObject> fromDescriptor(std::string_view descriptor);

    Shape shape() const { return shape_; }
    Color color() const { return color_; }
    double scale() const { return scale_; }
    DashType dashed() const { return dashed_; }
    bool aprsCompliant() const { return aprsCompliant_; }

    // Corner offset of a standard shape (the first entry), or the points of a
    // polygon or polyline, relative to the object's position. Setting it
    // regenerates the description.
    const std::vector<CoordinateSpan>& offsets() const { return offsets_; }
    void setOffsets(std::vector<CoordinateSpan> offsets);

    // Setting it regenerates the description.
    const std::optional<int64_t>& lineWidth() const { return lineWidth_; }
    void setLineWidth(std::optional<int64_t> lineWidth);

    // Text after the "{" of the multiline form. Setting it does not regenerate
    // the description.
    const std::optional<std::string>& sequence() const { return sequence_; }
    void setSequence(std::optional<std::string> sequence) { sequence_ = std::move(sequence); }

    // The descriptor text, also the object's text form.
    const std::string& description() const { return description_; }
    void setDescription(std::string description) { description_ = std::move(description); }

    // The own form when not APRS-compliant; else the multiline form for
    // closed polygons and polylines and the standard form for the rest.
    std::string generateDescriptor() const;
    void updateDescriptor() { description_ = generateDescriptor(); }

    // "??" without offsets.
    std::string generateStandardDescriptor() const;
    // The scale is written as the first step of the ladder above it, or as
    // itself when it is a step (steps 1 to 222: smaller or larger scales take
    // the nearest end). Point codes outside 0 to 255 are written as the
    // nearest end, a NaN point as 0 units.
    std::string generateMultilineDescriptor() const;
    // A line width outside 0 to 255 is written as the nearest end.
    std::string generateBase64Descriptor() const;

    // Same shape and same description; the other fields take no part.
    friend bool operator==(const AreaObject& a, const AreaObject& b) {
        return a.shape_ == b.shape_ && a.description_ == b.description_;
    }

private:
    AreaObject() = default;

    static std::optional<AreaObject> parseStandard(std::string_view descriptor);
    static std::optional<AreaObject> parseMultiline(std::string_view descriptor);
    static std::optional<AreaObject> parseBase64(std::string_view descriptor);

    Shape shape_ = Shape::openCircle;
    Color color_ = Color::blackHigh;
    std::vector<CoordinateSpan> offsets_;
    double scale_ = 1.0;
    std::optional<int64_t> lineWidth_;
    DashType dashed_ = DashType::solid;
    std::optional<std::string> sequence_;
    bool aprsCompliant_ = true;
    std::string description_;
};

}  // namespace tessaly
