/*
 * Carries the object rules that need code: two views of the single data extension, the comment
 * room that an extension leaves, APRS name sanitizing, and the icon shown for drawn areas. Setting
 * display or area replaces the whole extension through setDataExtension, so the usual change rule
 * and dirty marking apply. Reading either view returns nothing when the extension is of another
 * kind.
 */
#include "tessaly/model/APRSObject.hpp"

#include <string_view>

#include "tessaly/model/AreaObject.hpp"

namespace tessaly {

namespace {

constexpr int64_t kCommentLength = 43;
constexpr int64_t kCommentLengthAfterExtension = 36;

// Maps each area shape to its image name; open and filled shapes have separate images, and
// polygons share the polyline image.
std::string_view imageName(AreaObject::Shape shape) {
    using Shape = AreaObject::Shape;
    switch (shape) {
        case Shape::openCircle:
        case Shape::openEllipse: return "btn-draw-circle";
        case Shape::lineDownRight:
        case Shape::lineDownLeft: return "btn-draw-line";
        case Shape::openTriangle: return "btn-draw-triangle";
        case Shape::openBox: return "btn-draw-square";
        case Shape::filledCircle:
        case Shape::filledEllipse: return "btn-draw-circle-filled";
        case Shape::filledTriangle: return "btn-draw-triangle-filled";
        case Shape::filledBox: return "btn-draw-square-filled";
        case Shape::closedPolygon:
        case Shape::polyline: return "btn-draw-polyline";
    }
    // Reached only for a value outside the listed shapes; such a value gets the polyline image.
    return "btn-draw-polyline";
}

}  // namespace

std::optional<std::string> APRSObject::display() const {
    if (!dataExtension()) return std::nullopt;
    // as<> gives a pointer only when the extension is of that kind, so any other extension yields
    // nullopt.
    if (const auto* signpost = dataExtension()->as<APRSDataExtension::Signpost>()) return signpost->text;
    return std::nullopt;
}

void APRSObject::setDisplay(std::optional<std::string> text) {
    if (text) {
        setDataExtension(APRSDataExtension::signpost(std::move(*text)));
    } else {
        setDataExtension(std::nullopt);
    }
}

bool APRSObject::isAreaObject() const {
    return dataExtension() && dataExtension()->as<APRSDataExtension::Area>() != nullptr;
}

std::shared_ptr<AreaObject> APRSObject::areaObject() const {
    if (!dataExtension()) return nullptr;
    const auto* area = dataExtension()->as<APRSDataExtension::Area>();
    // The area view is null for a missing extension and for an extension of another kind.
    return area ? area->areaObject : nullptr;
}

void APRSObject::setAreaObject(std::shared_ptr<AreaObject> area) {
    if (area) {
        setDataExtension(APRSDataExtension::area(std::move(area)));
    } else {
        setDataExtension(std::nullopt);
    }
}

int64_t APRSObject::availabableCommentLength() const {
    // Any extension counts, signpost and area included: 36 characters instead of 43.
    return dataExtension() ? kCommentLengthAfterExtension : kCommentLength;
}

std::string APRSObject::sanitizeName(std::string_view name) {
    // Every byte of a multi-byte UTF-8 scalar is above 127, so dropping bytes
    // outside 32 to 126 drops exactly the scalars outside that range.
    std::string kept;
    for (const char c : name) {
        // Checked before each byte, so dropped bytes do not count toward the nine. For example,
        // "TWELVE CHARS" gives "TWELVE CH".
        if (kept.size() == maxObjectNameLength) break;
        if (c >= 32 && c <= 126) kept.push_back(c);
    }
    return kept;
}

std::optional<EntityIcon> APRSObject::symbolIcon(SymbolImageSize size) const {
    // An area's shape image takes the place of the symbol, and the requested size is then unused.
    if (const auto area = areaObject()) return EntityIcon(std::string(imageName(area->shape())));
    return APRSEntity::symbolIcon(size);
}

}  // namespace tessaly
