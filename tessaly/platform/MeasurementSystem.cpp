/*
 * Picks the locale that governs measurement from the environment, strips it to a bare locale id,
 * and asks ICU's locale data which measurement system that id uses. currentLocaleUsesMetricSystem
 * chains the two steps.
 */
#include "tessaly/platform/MeasurementSystem.hpp"

#include <unicode/uloc.h>
#include <unicode/ulocdata.h>

#include <cstdlib>

namespace tessaly {

namespace {

const char* environmentLocale() {
    for (const char* name : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, so an empty LC_ALL falls through to LC_MEASUREMENT.
        if (value != nullptr && *value != '\0') return value;
    }
    return nullptr;
}

// "de_CH.UTF-8@euro" -> "de_CH".
std::string withoutCodesetAndModifier(std::string_view posixLocale) {
    // When neither '.' nor '@' occurs, find_first_of returns npos and substr keeps the whole
    // string. "C.UTF-8" becomes "C".
    return std::string(posixLocale.substr(0, posixLocale.find_first_of(".@")));
}

}  // namespace

std::string currentMeasurementLocale() {
    if (const char* posix = environmentLocale()) {
        std::string id = withoutCodesetAndModifier(posix);
        if (!id.empty() && id != "C" && id != "POSIX") return id;
    }
    return uloc_getDefault();
}

bool localeUsesMetricSystem(std::string_view localeId) {
    const std::string id = withoutCodesetAndModifier(localeId);
    UErrorCode status = U_ZERO_ERROR;
    const UMeasurementSystem system = ulocdata_getMeasurementSystem(id.c_str(), &status);
    // Any failure reported by ICU is answered as metric.
    if (U_FAILURE(status)) return true;  // most of the world
    return system != UMS_US;
}

bool currentLocaleUsesMetricSystem() { return localeUsesMetricSystem(currentMeasurementLocale()); }

}  // namespace tessaly
