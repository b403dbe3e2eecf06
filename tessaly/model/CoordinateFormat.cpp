/*
 * Looks up a format's short label as "<text>.short" in the "CoordinateFormat" strings table, using
 * the standard strings unless others are given.
 */
#include "tessaly/model/CoordinateFormat.hpp"

#include "tessaly/platform/LocalizedStrings.hpp"

namespace tessaly {

std::string displayShort(CoordinateFormat format) { return displayShort(format, LocalizedStrings::standard()); }

std::string displayShort(CoordinateFormat format, const LocalizedStrings& strings) {
    return strings.localizedString(std::string(toString(format)) + ".short", "CoordinateFormat");
}

}  // namespace tessaly
