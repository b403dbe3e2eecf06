#pragma once

// Whether a locale measures in metric units. The locale's own measurement
// system decides (CLDR data through ICU): only the US system counts as not
// metric; the UK one (metric with a few imperial habits) counts as metric.
//
// The current locale is the one the C library uses for measurements:
// LC_ALL, else LC_MEASUREMENT, else LANG ("de_CH.UTF-8@euro" is read as
// "de_CH"). Where none of them names a locale ("C", "POSIX" or unset), ICU's
// default locale decides.
//
// Safe to call from any thread.

#include <string>
#include <string_view>

namespace tessaly {

// The locale id the current measurement system is taken from, ICU form.
std::string currentMeasurementLocale();

// Whether the locale with that id (POSIX or ICU form) uses the metric system.
bool localeUsesMetricSystem(std::string_view localeId);

// Whether the current locale uses the metric system.
bool currentLocaleUsesMetricSystem();

}  // namespace tessaly
