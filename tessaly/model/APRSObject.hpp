#pragma once

// An APRS object: a named thing a station (its owner) places on the map,
// drawn areas included. The operator's own objects are objects with `mine`.
// Objects carry the APRS rules for their names (at most nine printable ASCII
// characters) and comments (43 characters, 36 after a data extension), and
// two views of the data extension: the signpost text and the drawn area.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tessaly/model/APRSEntity.hpp"

namespace tessaly {

class AreaObject;

class APRSObject : public APRSEntity {
public:
    static constexpr int64_t kTypeCode = 1;
    // The longest object or item name, in characters.
    static constexpr std::size_t maxObjectNameLength = 9;

    using APRSEntity::APRSEntity;

    int64_t typeCode() const override { return kTypeCode; }

    // The signpost text, when the data extension is a signpost. Setting a
    // text replaces any extension by a signpost; setting none removes
    // whatever extension there is.
    std::optional<std::string> display() const;
    void setDisplay(std::optional<std::string> text);

    bool isAreaObject() const;
    // The drawn area, when the data extension is one. Setting an area
    // replaces any extension; setting none removes whatever extension there is.
    std::shared_ptr<AreaObject> areaObject() const;
    void setAreaObject(std::shared_ptr<AreaObject> area);

    // How many comment characters fit: 43, or 36 with a data extension of any kind.
    int64_t availabableCommentLength() const;

    // Keeps the printable ASCII characters (space to "~") and cuts to nine;
    // nothing is trimmed, padded or changed in case.
    static std::string sanitizeName(std::string_view name);

    // A drawn area shows the image of its shape ("btn-draw-circle", ...);
    // anything else the icon of its symbol.
    std::optional<EntityIcon> symbolIcon(SymbolImageSize size = SymbolImageSize::px24) const override;

protected:
    std::shared_ptr<APRSEntity> makeBlank() const override { return std::make_shared<APRSObject>(); }
};

}  // namespace tessaly
