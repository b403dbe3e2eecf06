/*
 * Expands the filter template into the command sent with the login and in later updates. The
 * template is first made safe for one line. Then each map region fills one copy of the area part,
 * and the valid favourites, joined by "/", replace the favourites placeholder. The connection uses
 * followsMap() and followsFavorites() to decide which notifications should schedule an update.
 * Debouncer arms one delayed work item at a time on a queue; schedule() cancels the previous item,
 * and a shared flag records whether the current one has run.
 */
#include "tessaly/io/connections/APRSISFilter.hpp"

#include <cstdio>

namespace tessaly::aprsis {

namespace {

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    // The search resumes after the inserted text, so a replacement that contains `what` is not
    // matched again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

std::string degrees(double value) {
    char buffer[64];
    // Six decimals: 11 becomes "11.000000".
    std::snprintf(buffer, sizeof(buffer), "%.6f", value);
    return buffer;
}

// A favourite goes into the buddy list only as plain call-sign text.
bool isCallText(std::string_view call) {
    // Only letters, digits and "-", 1 to 12 characters long, so nothing can break the filter's "/"
    // list or the line.
    if (call.empty() || call.size() > 12) return false;
    for (char c : call) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string lineSafe(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Control bytes and DEL are dropped outright.
        if (byte < 0x20 || byte == 0x7f) continue;
        if (byte < 0x80) {
            safe += static_cast<char>(byte);
        } else if ((byte & 0xC0) != 0x80) {
            safe += '?';  // the lead byte of a character; continuation bytes vanish
        }
    }
    return safe;
}

// Only the north placeholder is looked for.
bool followsMap(std::string_view customFilter) { return customFilter.find(EXTENTS_N) != std::string_view::npos; }

bool followsFavorites(std::string_view customFilter) {
    return customFilter.find(BUDLIST_FAVORITES_FILTER) != std::string_view::npos;
}

std::string filterCommand(std::string_view customFilter, DynamicAPRISFilterHelper* helper) {
    std::string filter = lineSafe(customFilter);
    // The checks run on the raw template, but the replacements are made in the cleaned copy.
    if (customFilter.find(DYNAMIC_AREA_FILTER) != std::string_view::npos) {
        std::string areas;
        if (helper != nullptr) {
            for (const auto& region : helper->currentMapRegions()) {
                std::string area(DYNAMIC_AREA_FILTER);
                replaceAll(area, EXTENTS_N, degrees(region.latN()));
                replaceAll(area, EXTENTS_W, degrees(region.lonW()));
                replaceAll(area, EXTENTS_S, degrees(region.latS()));
                replaceAll(area, EXTENTS_E, degrees(region.lonE()));
                // Several regions become area parts separated by spaces. With no helper or no
                // region, the area part is replaced by nothing.
                if (!areas.empty()) areas += ' ';
                areas += area;
            }
        }
        replaceAll(filter, DYNAMIC_AREA_FILTER, areas);
    }
    if (followsFavorites(customFilter)) {
        std::string calls;
        if (helper != nullptr) {
            for (const auto& call : helper->favoriteCallsigns()) {
                if (!isCallText(call)) continue;
                // "b/FAV0RITES" with A1AA and B2BB becomes "b/A1AA/B2BB". Only "FAV0RITES" is
                // replaced, so the "b/" prefix stays.
                if (!calls.empty()) calls += '/';
                calls += call;
            }
        }
        replaceAll(filter, BUDLIST_FAVORITES, calls);
    }
    return "filter " + filter;
}

}  // namespace tessaly::aprsis

namespace tessaly {

void Debouncer::schedule(Work work) {
    // Each item has its own flag, so isPending() turns false once that item has run, even if it
    // was never cancelled.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto item = std::make_shared<DispatchWorkItem>([ran, work = std::move(work)] {
        ran->store(true);
        work();
    });
    std::lock_guard lock(mutex_);
    // Cancelling the previous item is what makes only the last request of a burst run.
    if (pending_) pending_->cancel();
    pending_ = item;
    pendingRan_ = std::move(ran);
    queue_->asyncAfter(delay_, item);
}

bool Debouncer::isPending() const {
    std::lock_guard lock(mutex_);
    return pending_ && !pending_->isCancelled() && !pendingRan_->load();
}

void Debouncer::cancel() {
    std::lock_guard lock(mutex_);
    // The item stays in pending_ once cancelled, and isPending() reads its cancelled state.
    if (pending_) pending_->cancel();
}

}  // namespace tessaly
