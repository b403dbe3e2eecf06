#pragma once

#include <memory>

#include "tessaly/model/APRSObject.hpp"

namespace tessaly {

// An APRS item: reported like an object but in the item format. An item is
// also an object, so a test for objects has to test for items first.
class APRSItem : public APRSObject {
public:
    static constexpr int64_t kTypeCode = 2;

    using APRSObject::APRSObject;

    int64_t typeCode() const override { return kTypeCode; }

protected:
    std::shared_ptr<APRSEntity> makeBlank() const override { return std::make_shared<APRSItem>(); }
};

}  // namespace tessaly
