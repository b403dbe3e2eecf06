/*
 * Reads and writes a route's semicolon-separated text and turns endpoint ids into endpoint objects
 * and back. Matches aliases against the route's pattern with ICU. The compiled regex is cached in
 * compiled_ together with the text it was built from. Each call to matches compares that text with
 * the current aliasPattern and compiles again only when they differ. A pattern that fails to
 * compile leaves no cache, so the next call compiles and warns again.
 */
#include "tessaly/model/DigipeaterRoute.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <vector>

#include "tessaly/platform/Log.hpp"

namespace tessaly {

// Holds the source text beside the compiled regex so that matches can tell when aliasPattern has
// changed.
struct DigipeaterRoute::CompiledPattern {
    std::string source;
    std::unique_ptr<icu::RegexPattern> pattern;
};

DigipeaterRoute::DigipeaterRoute() = default;
DigipeaterRoute::~DigipeaterRoute() = default;

DigipeaterRoute::DigipeaterRoute(std::string_view delimited) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Cuts at every ';', keeping empty parts: "a;b;WIDE(1;2)-1" gives four parts, so the pattern
    // is "WIDE(1" and the fourth part is dropped. An empty text gives one empty part.
    while (true) {
        const std::size_t end = delimited.find(';', start);
        parts.push_back(delimited.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // An empty endpoint part leaves the endpoint absent instead of storing an empty id. The
    // pattern part has no such check, so ";;" sets an empty pattern.
    if (!parts.empty() && !parts[0].empty()) fromEndpoint.set(std::string(parts[0]));
    if (parts.size() > 1 && !parts[1].empty()) toEndpoint.set(std::string(parts[1]));
    if (parts.size() > 2) aliasPattern.set(std::string(parts[2]));
}

std::optional<DigipeaterRouteEndpoint> DigipeaterRoute::fromEndpointObject() const {
    if (!fromEndpoint.get()) return std::nullopt;
    return DigipeaterRouteEndpoint(*fromEndpoint.get());
}

void DigipeaterRoute::setFromEndpointObject(const std::optional<DigipeaterRouteEndpoint>& endpoint) {
    fromEndpoint.set(endpoint ? std::optional(endpoint->id()) : std::nullopt);
}

std::optional<DigipeaterRouteEndpoint> DigipeaterRoute::toEndpointObject() const {
    if (!toEndpoint.get()) return std::nullopt;
    return DigipeaterRouteEndpoint(*toEndpoint.get());
}

void DigipeaterRoute::setToEndpointObject(const std::optional<DigipeaterRouteEndpoint>& endpoint) {
    toEndpoint.set(endpoint ? std::optional(endpoint->id()) : std::nullopt);
}

std::string DigipeaterRoute::delimited() const {
    return fromEndpoint.get().value_or("") + ";" + toEndpoint.get().value_or("") + ";" + aliasPattern.get();
}

bool DigipeaterRoute::matches(const Callsign& alias) const {
    const std::string& source = aliasPattern.get();
    // The cache belongs to the pattern it was compiled from; any new pattern
    // compiles afresh.
    if (!compiled_ || compiled_->source != source) {
        // Dropped before compiling so that a failed compile leaves nothing cached; the old pattern
        // is never used for the new text.
        compiled_.reset();
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(source), UREGEX_CASE_INSENSITIVE, parseError, status));
        if (U_FAILURE(status) || !pattern) {
            TLOG_WARNING("{} is not a valid regex", source);
            return false;
        }
        compiled_ = std::make_unique<CompiledPattern>(CompiledPattern{source, std::move(pattern)});
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(
        compiled_->pattern->matcher(icu::UnicodeString::fromUTF8(alias.description()), status));
    if (U_FAILURE(status) || !matcher) return false;
    // lookingAt anchors only at the start, so "WIDE1-1" also matches "WIDE1-12" and "WIDE1-1*".
    const bool found = matcher->lookingAt(status);
    // An error while matching counts as no match, even if found was set.
    return U_SUCCESS(status) && found;
}

}  // namespace tessaly
