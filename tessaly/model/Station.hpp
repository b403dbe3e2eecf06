#pragma once

#include <memory>

#include "tessaly/model/APRSEntity.hpp"

namespace tessaly {

// A station that reports its own position, status or weather.
class Station : public APRSEntity {
public:
    static constexpr int64_t kTypeCode = 0;

    using APRSEntity::APRSEntity;

    int64_t typeCode() const override { return kTypeCode; }
    // White when the station takes messages, light grey otherwise; both at alpha 0.7.
    Color titleColor() const override;

protected:
    std::shared_ptr<APRSEntity> makeBlank() const override { return std::make_shared<Station>(); }
};

}  // namespace tessaly
