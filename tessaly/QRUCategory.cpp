/*
 * Wraps a query string as a category whose display text comes from the "QRUCategories" strings
 * table. A process-wide known list is built lazily from that table's keys in the standard strings.
 * A mutex guards the list, so any thread can copy it or replace it whole.
 */
#include "tessaly/QRUCategory.hpp"

#include <mutex>

#include "tessaly/platform/LocalizedStrings.hpp"
#include "tessaly/platform/Log.hpp"

namespace tessaly {

namespace {

constexpr std::string_view kTable = "QRUCategories";

struct KnownCategories {
    std::mutex mutex;
    std::vector<QRUCategory> list;
};

KnownCategories& known() {
    // A function-local static, so the language runs loadCategories exactly once, on the first
    // call, even when threads race; {} default-constructs the mutex.
    static KnownCategories categories{{}, QRUCategory::loadCategories(LocalizedStrings::standard())};
    return categories;
}

}  // namespace

std::optional<QRUCategory> QRUCategory::make(std::optional<std::string> query) {
    if (!query) return std::nullopt;
    return QRUCategory(std::move(*query));
}

std::string QRUCategory::description() const { return description(LocalizedStrings::standard()); }

std::string QRUCategory::description(const LocalizedStrings& strings) const {
    return strings.localizedString(query_, kTable);
}

std::vector<QRUCategory> QRUCategory::loadCategories(const LocalizedStrings& strings) {
    const std::optional<std::vector<std::string>> keys = strings.keys(kTable);
    if (!keys) {
        TLOG_WARNING("Can't load QRUCategories.strings");
        return {};
    }
    return std::vector<QRUCategory>(keys->begin(), keys->end());
}

std::vector<QRUCategory> QRUCategory::knownCategories() {
    KnownCategories& categories = known();
    std::lock_guard lock(categories.mutex);
    // Hands back a copy taken under the lock, so a later setKnownCategories never changes a list a
    // caller already holds.
    return categories.list;
}

void QRUCategory::setKnownCategories(std::vector<QRUCategory> list) {
    KnownCategories& categories = known();
    std::lock_guard lock(categories.mutex);
    categories.list = std::move(list);
}

}  // namespace tessaly
