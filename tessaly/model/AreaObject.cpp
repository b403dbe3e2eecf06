/*
 * Converts area objects between their fields and the three descriptor text forms, and maps area
 * colours and dash types to drawing colours and dash patterns. The constructor and the offset and
 * line-width setters call updateDescriptor, and generateDescriptor picks the own form for
 * non-compliant areas, the multiline form for polygons and polylines, and the standard form
 * otherwise. fromDescriptor dispatches on the first character to one of three parsers and then
 * stores the given text as the description, so a parsed area keeps its exact input until a
 * regenerating setter is called. The multiline form encodes its scale as a step on a ladder of
 * units and each point as a count of those units.
 */
#include "tessaly/model/AreaObject.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "tessaly/Base64.hpp"
#include "tessaly/UTF8.hpp"
#include "tessaly/WholeNumber.hpp"

namespace tessaly {

namespace {

// The unit of step 0 in degrees; each further 20 steps multiply it by 10.
constexpr double multilineBaseUnit = 0.0001;
// The highest step written; its scale character has code 222 + 33 = 255.
constexpr int multilineMaxStep = 222;
// Added to a step to give its scale character; step 1 is code 34.
constexpr int multilineScaleBase = 33;
// Added to a point's unit count, so code 78 is 0 units and codes 0 to 255 span -78 to 177 units.
constexpr int multilinePointBase = 78;

// Multiline style letters, in groups of three (solid, dashed, double dashed).
constexpr AreaObject::Color multilineColors[] = {AreaObject::Color::redHigh, AreaObject::Color::yellowHigh,
                                                 AreaObject::Color::blueHigh, AreaObject::Color::greenHigh};

// Step 0 gives 0.0001 degrees, step 20 gives 0.001 and step 80 gives 1.0.
double multilineUnit(int step) { return std::pow(10.0, step / 20.0) * multilineBaseUnit; }

// A decimal floating-point number filling the whole text; one leading "+" is
// allowed, white space is not.
std::optional<double> parseWholeDouble(std::string_view text) {
    // std::from_chars does not accept a sign of '+', so one is stripped here; a second '+' still
    // fails.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partial parse is refused: for "4x" the end pointer stops before "x".
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Two decimal digits of a packet offset; a NaN offset writes as 0.
int packetOffsetDigits(double degrees) {
    // A NaN offset stays NaN through the conversion and is written as 0; an infinite one is capped
    // at 99.
    const double offset = AreaObject::convertToPacketOffset(std::fabs(degrees));
    return std::isnan(offset) ? 0 : static_cast<int>(offset);
}

template <typename T>
T clampTo(int64_t value, T low, T high) {
    // Clamping in 64 bits before the cast makes 300 become 255 rather than wrapping to 44.
    return static_cast<T>(std::clamp<int64_t>(value, low, high));
}

void appendFloat32LE(Bytes& out, double value) {
    // Out-of-range values become infinities rather than an undefined narrowing.
    constexpr double largest = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // NaN and infinite values pass through the cast unchanged, as the float has both.
    const float narrow = std::isfinite(value) && std::fabs(value) > largest ? (value > 0 ? infinity : -infinity)
                                                                            : static_cast<float>(value);
    const uint32_t bits = std::bit_cast<uint32_t>(narrow);
    // Lowest byte first: 0.125f has bits 0x3E000000 and is written as 00 00 00 3E.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

}  // namespace

// --- Enumerations ----------------------------------------------------------

std::optional<AreaObject::Shape> AreaObject::shapeFromRawValue(int64_t raw) {
    // Raw values 0 to 11 are the twelve shapes.
    if (raw < 0 || raw > 11) return std::nullopt;
    return static_cast<Shape>(raw);
}

std::optional<AreaObject::Color> AreaObject::colorFromRawValue(int64_t raw) {
    if (raw < 0 || raw > 15) return std::nullopt;
    return static_cast<Color>(raw);
}

std::optional<AreaObject::DashType> AreaObject::dashTypeFromRawValue(int64_t raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<DashType>(raw);
}

// High colours 0 to 7 map directly; each low colour falls through to the blend below.
tessaly::Color AreaObject::nsColor(Color color) {
    using C = tessaly::Color;
    switch (color) {
        case Color::blackHigh: return C::black();
        case Color::blueHigh: return C::blue();
        case Color::greenHigh: return C::green();
        case Color::cyanHigh: return C::cyan();
        case Color::redHigh: return C::red();
        case Color::violetHigh: return C::purple();
        case Color::yellowHigh: return C::yellow();
        case Color::grayHigh: return C::grayColor();
        default: break;
    }
    // A low colour minus 8 is its high partner, and the recursion ends after one level because a
    // high colour returns from the switch. For example, redLow (12) becomes redHigh (4), which
    // blends to components 1, 0.5, 0.5.
    const auto high = static_cast<Color>(static_cast<uint8_t>(color) - 8);
    return nsColor(high).blended(0.5, C::white());
}

AreaObject::Color AreaObject::colorFrom(const tessaly::Color& color) {
    // The colours are tried in raw order with exact equality and no tolerance, so a colour close
    // to a table entry still falls back to blackHigh.
    for (uint8_t raw = 0; raw <= 15; ++raw) {
        if (nsColor(static_cast<Color>(raw)) == color) return static_cast<Color>(raw);
    }
    return Color::blackHigh;
}

std::optional<std::vector<double>> AreaObject::lineDashPattern(DashType dashed) {
    switch (dashed) {
        case DashType::dashed: return std::vector<double>{10, 10};
        case DashType::doubleDashed: return std::vector<double>{5, 1, 5, 7};
        case DashType::solid: break;
    }
    return std::nullopt;
}

AreaObject::DashType AreaObject::dashTypeFrom(const std::optional<std::vector<double>>& lineDashPattern) {
    if (!lineDashPattern) return DashType::solid;
    // Only the count of entries decides; the lengths themselves are ignored, so {1, 2, 3} gives
    // doubleDashed.
    if (lineDashPattern->size() > 2) return DashType::doubleDashed;
    if (lineDashPattern->size() == 2) return DashType::dashed;
    return DashType::solid;
}

double AreaObject::convertToPacketOffset(double offset) {
    // Worked values: 0.15 degrees × 1500 = 225, whose root is 15; 0.06 × 1500 = 90, whose root is
    // 9.49.
    const double root = std::sqrt(std::fabs(offset) * 1500);
    // NaN is handed back as is; packetOffsetDigits turns it into 0 when writing.
    if (std::isnan(root)) return root;
    // An infinite root is capped at 99 by the min; std::round sends halves away from zero.
    return std::round(std::min(root, 99.0));
}

// This inverts only the magnitude: 9 reads back as 81 / 1500 = 0.054 degrees, not the 0.06 that
// was written.
double AreaObject::convertFrom(double packetOffset) { return packetOffset * packetOffset / 1500; }

// --- Construction ------------------------------------------------------------

AreaObject::AreaObject(Shape shape, Color color, double scale, int64_t lineWidth, DashType dashed,
                       bool aprsCompliant, std::vector<CoordinateSpan> offsets)
    : shape_(shape),
      color_(color),
      offsets_(std::move(offsets)),
      scale_(scale),
      lineWidth_(lineWidth),
      dashed_(dashed),
      aprsCompliant_(aprsCompliant) {
    // The description is built at once from the fields; the sequence is still absent, so a
    // multiline descriptor ends in a bare "{".
    updateDescriptor();
}

void AreaObject::setOffsets(std::vector<CoordinateSpan> offsets) {
    offsets_ = std::move(offsets);
    // Regenerating discards a parsed text: "415/409{1}" becomes "415/409" after setLineWidth(1).
    updateDescriptor();
}

void AreaObject::setLineWidth(std::optional<int64_t> lineWidth) {
    lineWidth_ = lineWidth;
    updateDescriptor();
}

// --- Generators ----------------------------------------------------------------

std::string AreaObject::generateDescriptor() const {
    // The compliance flag is checked before the shape, so a non-compliant polygon also gets the
    // own form.
    if (!aprsCompliant_) return generateBase64Descriptor();
    if (shape_ == Shape::closedPolygon || shape_ == Shape::polyline) return generateMultilineDescriptor();
    return generateStandardDescriptor();
}

std::string AreaObject::generateStandardDescriptor() const {
    if (offsets_.empty()) return "??";
    // Only the first offset is used; any later ones are ignored by this form.
    const CoordinateSpan& corner = offsets_.front();
    const int colorRaw = static_cast<int>(color_);

    // One digit for shapes 0 to 9.
    std::string out = std::to_string(static_cast<int>(shape_));
    // Four bytes hold two digits and the terminator; packetOffsetDigits stays within 0 to 99, so
    // nothing is cut.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02d", packetOffsetDigits(corner.latitudeDelta));
    out += digits;
    // The colour field is always two characters: redHigh (4) is written "/4" and redLow (12) is
    // written "12".
    if (colorRaw < 10) out += '/';
    out += std::to_string(colorRaw);
    std::snprintf(digits, sizeof digits, "%02d", packetOffsetDigits(corner.longitudeDelta));
    out += digits;
    // A width that is absent, 1 or below is left out; a width of 3 adds "{3}". For box(redHigh,
    // 1), the corner 0.15/0.06 gives "4", "15", "/4", "09", which is "415/409".
    if (lineWidth_ && *lineWidth_ > 1) out += "{" + std::to_string(*lineWidth_) + "}";
    return out;
}

std::string AreaObject::generateMultilineDescriptor() const {
    std::string out = "}";

    char style = '?';
    for (std::size_t i = 0; i < std::size(multilineColors); ++i) {
        // For example, blueHigh has index 2 and dashed is 1, so the style is 'a' + 7 = 'h'. A
        // colour outside the four keeps '?', which parseMultiline refuses.
        if (multilineColors[i] == color_) style = static_cast<char>('a' + 3 * i + static_cast<uint8_t>(dashed_));
    }
    out += style;
    out += shape_ == Shape::closedPolygon ? '0' : '1';

    // The first step of the ladder above the requested scale; a scale that
    // is itself a step (as every parsed descriptor has) keeps its step, so a
    // descriptor read and written again comes out the same.
    const double b = 20 * std::log10(scale_ / multilineBaseUnit);
    int step = 1;
    // b at or above 223 takes the top step. A b at or below -1, including the -infinity from scale
    // 0 and the NaN from a negative scale, fails both tests and leaves step 1.
    if (b >= multilineMaxStep + 1) {
        step = multilineMaxStep;
    } else if (b > -1) {
        step = static_cast<int>(std::trunc(b)) + 1;
        // For a scale of exactly 1.0, b is about 80 and the step first becomes 81; unit(80) = 1.0
        // is not below the scale, so the step drops back to 80.
        if (step > 1 && multilineUnit(step - 1) >= scale_) --step;
        step = std::min(step, multilineMaxStep);
    }
    // Step 1 is written as code 34; step 222 is code 255, which takes two bytes in UTF-8.
    appendUTF8(out, static_cast<char32_t>(step + multilineScaleBase));

    const double unit = multilineUnit(step);
    const auto appendPoint = [&](double degrees) {
        // Points read from a descriptor are whole units; the quotient can
        // land a hair below the whole number, which truncation would lose.
        double units = degrees / unit;
        const double nearest = std::round(units);
        units = std::fabs(units - nearest) < 1e-9 ? nearest : std::trunc(units);
        // Truncation goes toward zero (-8.9 units gives -8). Codes are clamped to 0 to 255, and a
        // NaN point is written as code 78, that is, 0 units.
        const double code = std::isnan(units) ? multilinePointBase : std::clamp(units + multilinePointBase, 0.0, 255.0);
        appendUTF8(out, static_cast<char32_t>(code));
    };
    for (const CoordinateSpan& point : offsets_) {
        appendPoint(point.latitudeDelta);
        appendPoint(point.longitudeDelta);
    }

    out += '{';
    // With no sequence, the text ends at "{".
    if (sequence_) out += *sequence_;
    return out;
}

std::string AreaObject::generateBase64Descriptor() const {
    // An absent line width is written as 1.
    Bytes bytes{static_cast<uint8_t>(shape_), static_cast<uint8_t>(color_),
                clampTo<uint8_t>(lineWidth_.value_or(1), 0, 255), static_cast<uint8_t>(dashed_)};
    // Four header bytes, then eight bytes per point.
    bytes.reserve(4 + 8 * offsets_.size());
    for (const CoordinateSpan& point : offsets_) {
        appendFloat32LE(bytes, point.latitudeDelta);
        appendFloat32LE(bytes, point.longitudeDelta);
    }
    // The "@" prefix is what fromDescriptor uses to select this form when reading.
    return "@" + base64Encode(bytes);
}

// --- Parsing -----------------------------------------------------------------

std::optional<AreaObject> AreaObject::fromDescriptor(std::string_view descriptor) {
    std::optional<AreaObject> parsed;
    // An empty text goes to parseStandard, whose one-character shape field is then empty.
    if (!descriptor.empty() && descriptor.front() == '@') {
        parsed = parseBase64(descriptor);
    } else if (!descriptor.empty() && descriptor.front() == '}') {
        parsed = parseMultiline(descriptor);
    } else {
        parsed = parseStandard(descriptor);
    }
    // The stored description is the input text exactly, even where generateDescriptor would write
    // it differently.
    if (parsed) parsed->description_ = std::string(descriptor);
    return parsed;
}

std::optional<AreaObject> AreaObject::parseBase64(std::string_view descriptor) {
    const auto bytes = base64Decode(descriptor.substr(1));
    // Fewer than four bytes cannot hold the header.
    if (!bytes || bytes->size() < 4) return std::nullopt;
    const auto shape = shapeFromRawValue((*bytes)[0]);
    const auto color = colorFromRawValue((*bytes)[1]);
    const auto dashed = dashTypeFromRawValue((*bytes)[3]);
    if (!shape || !color || !dashed) return std::nullopt;

    const std::span<const uint8_t> points = std::span(*bytes).subspan(4);
    // Points must be whole pairs of 4-byte floats; 12 or 3 trailing bytes are refused.
    if (points.size() % 8 != 0) return std::nullopt;
    const auto readFloat = [](std::span<const uint8_t> b) {
        // Reassembles lowest byte first, which mirrors appendFloat32LE.
        const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return static_cast<double>(std::bit_cast<float>(bits));
    };

    AreaObject area;
    area.shape_ = *shape;
    area.color_ = *color;
    // The width byte is taken as is (0 to 255); this form never yields an absent width.
    area.lineWidth_ = (*bytes)[2];
    area.dashed_ = *dashed;
    // This form carries no scale or sequence, so the scale is fixed at 1.0 and the sequence stays
    // absent.
    area.scale_ = 1.0;
    area.aprsCompliant_ = false;
    area.offsets_.reserve(points.size() / 8);
    for (std::size_t i = 0; i < points.size(); i += 8) {
        area.offsets_.push_back({readFloat(points.subspan(i, 4)), readFloat(points.subspan(i + 4, 4))});
    }
    return area;
}

std::optional<AreaObject> AreaObject::parseMultiline(std::string_view descriptor) {
    // At least "}", a style, a kind and the scale character are needed; "}a0" is refused.
    if (descriptor.size() < 4) return std::nullopt;
    const char style = descriptor[1];
    // 'a' to 'l' are 12 styles: 4 colours times 3 dash types.
    if (style < 'a' || style > 'l') return std::nullopt;
    const char kind = descriptor[2];
    if (kind != '0' && kind != '1') return std::nullopt;
    // Below the first character of the ladder the step would be negative.
    const int step = static_cast<uint8_t>(descriptor[3]) - multilineScaleBase;
    if (step < 0) return std::nullopt;
    const double unit = multilineUnit(step);

    AreaObject area;
    area.shape_ = kind == '0' ? Shape::closedPolygon : Shape::polyline;
    // Style 'h' is 7, which gives colour index 2 (blue) and dash 1 (dashed).
    area.color_ = multilineColors[(style - 'a') / 3];
    area.dashed_ = static_cast<DashType>((style - 'a') % 3);
    area.scale_ = unit;
    area.lineWidth_ = 1;
    area.aprsCompliant_ = true;

    std::size_t pos = 4;
    std::optional<double> latitude;
    // Points run up to the first "{". Each byte minus 78 gives a unit count, so 'N' is 0 and 'O'
    // is 1. Bytes alternate latitude and longitude, and an unpaired last byte is dropped.
    for (; pos < descriptor.size() && descriptor[pos] != '{'; ++pos) {
        const double value = (static_cast<uint8_t>(descriptor[pos]) - multilinePointBase) * unit;
        if (latitude) {
            area.offsets_.push_back({*latitude, value});
            latitude.reset();
        } else {
            latitude = value;
        }
    }
    // The text after "{" is decoded as UTF-8, or as ISO 8859-1 when it is not valid UTF-8.
    if (pos < descriptor.size()) {
        const std::string_view rest = descriptor.substr(pos + 1);
        area.sequence_ = textFromUTF8OrLatin1(std::span(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()));
    } else {
        // Without a "{" the sequence is present but empty, so writing it again adds the "{".
        area.sequence_ = std::string();
    }
    return area;
}

std::optional<AreaObject> AreaObject::parseStandard(std::string_view descriptor) {
    std::size_t pos = 0;
    // A field takes the bytes that are left, up to its width.
    const auto field = [&](std::size_t width) {
        const std::string_view text = descriptor.substr(std::min(pos, descriptor.size()), width);
        pos += text.size();
        return text;
    };

    // A single digit allows only shapes 0 to 9.
    const auto shapeValue = parseWholeNumber(field(1));
    const auto shape = shapeValue ? shapeFromRawValue(*shapeValue) : std::nullopt;
    if (!shape) return std::nullopt;

    // Decimals are allowed: "1." reads as 1 and ".5" as 0.5.
    const auto latitude = parseWholeDouble(field(2));
    if (!latitude) return std::nullopt;

    std::string colorText(field(2));
    // Turning "/" into "0" makes "/4" read as 4 and "//" read as 0.
    std::replace(colorText.begin(), colorText.end(), '/', '0');
    const auto colorValue = parseWholeNumber(colorText);
    const auto color = colorValue ? colorFromRawValue(*colorValue) : std::nullopt;
    if (!color) return std::nullopt;

    const auto longitude = parseWholeDouble(field(2));
    if (!longitude) return std::nullopt;

    AreaObject area;
    area.shape_ = *shape;
    area.color_ = *color;
    // Offsets read from this form are never negative, since the sign was not written.
    area.offsets_ = {{convertFrom(*latitude), convertFrom(*longitude)}};
    area.scale_ = 1.0;
    area.dashed_ = DashType::solid;
    area.aprsCompliant_ = true;

    // Only a "{" right after the seven characters starts a width; other trailing text is ignored.
    // The width runs to "}" or to the end of the text, so "{12" gives 12, and "{}" and "{x}" give
    // an absent width.
    if (pos < descriptor.size() && descriptor[pos] == '{') {
        ++pos;
        const std::size_t close = descriptor.find('}', pos);
        const std::string_view width = descriptor.substr(pos, close == std::string_view::npos ? std::string_view::npos : close - pos);
        area.lineWidth_ = parseWholeNumber(width);
    }
    return area;
}

}  // namespace tessaly
