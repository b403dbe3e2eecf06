#pragma once

#include "tessaly/platform/Uuid.hpp"

namespace tessaly {

// Something identified by a UUID that never changes: packets, messages,
// entities. Implementations return the identifier fixed at construction.
class Unique {
public:
    virtual ~Unique() = default;
    virtual const Uuid& id() const = 0;

protected:
    Unique() = default;
    Unique(const Unique&) = default;
    Unique& operator=(const Unique&) = default;
};

}  // namespace tessaly
