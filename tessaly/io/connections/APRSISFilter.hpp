#pragma once

// The APRS-IS server filter: a template of filter parts in which two
// placeholders follow the running program,
//
//   a/${EXTENTS_N}/${EXTENTS_W}/${EXTENTS_S}/${EXTENTS_E}   one area part per map window
//   b/FAV0RITES                                             the favourites' calls (digit zero)
//
// expanded into the command "filter a/11.000000/18.000000/9.000000/22.000000 b/A1AA/B2BB"
// that goes with the login and, after changes, as the update line
// "# filter ...\r\n".
//
// Nothing from the template, the map or the favourites can put a line break or
// a NUL into the line: control characters are dropped, characters outside
// ASCII become "?", and a favourite that is not call-sign text is left out.

#include "tessaly/model/MapRegion.hpp"
#include "tessaly/platform/Clock.hpp"
#include "tessaly/platform/DispatchQueue.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// Supplies the dynamic parts of the filter: the regions of the map windows and
// the favourites' call signs. The application implements it; its region query
// may block while a window does not yet know its region.
class DynamicAPRISFilterHelper {
public:
    virtual ~DynamicAPRISFilterHelper() = default;
    virtual std::vector<MapRegion> currentMapRegions() = 0;
    virtual std::vector<std::string> favoriteCallsigns() = 0;
};

namespace aprsis {

inline constexpr std::string_view EXTENTS_N = "${EXTENTS_N}";
inline constexpr std::string_view EXTENTS_S = "${EXTENTS_S}";
inline constexpr std::string_view EXTENTS_E = "${EXTENTS_E}";
inline constexpr std::string_view EXTENTS_W = "${EXTENTS_W}";
inline constexpr std::string_view DYNAMIC_AREA_FILTER = "a/${EXTENTS_N}/${EXTENTS_W}/${EXTENTS_S}/${EXTENTS_E}";
inline constexpr std::string_view BUDLIST_FAVORITES = "FAV0RITES";
inline constexpr std::string_view BUDLIST_FAVORITES_FILTER = "b/FAV0RITES";
inline constexpr std::string_view DEFAULT_FILTER = DYNAMIC_AREA_FILTER;

// Text safe to put on one APRS-IS line: control characters dropped, bytes
// outside ASCII replaced by "?" (one per character).
std::string lineSafe(std::string_view text);

// "filter " and the expanded template. The helper may be null (no regions,
// no favourites).
std::string filterCommand(std::string_view customFilter, DynamicAPRISFilterHelper* helper);

// Whether a change of the map, or of the favourites, changes the filter.
bool followsMap(std::string_view customFilter);
bool followsFavorites(std::string_view customFilter);

}  // namespace aprsis

// Runs the last of a burst of requests once no new one has come for a while:
// every schedule() cancels the pending run and arms a new one `delay` later on
// the queue (and its clock). Safe to call from any thread.
class Debouncer {
public:
    Debouncer(std::shared_ptr<DispatchQueue> queue, Duration delay) : queue_(std::move(queue)), delay_(delay) {}

    void schedule(Work work);
    // Drops the pending run, if any.
    void cancel();
    // Whether a run is armed and has neither run nor been cancelled.
    bool isPending() const;

private:
    std::shared_ptr<DispatchQueue> queue_;
    Duration delay_;
    mutable std::mutex mutex_;
    std::shared_ptr<DispatchWorkItem> pending_;
    std::shared_ptr<std::atomic<bool>> pendingRan_;
};

}  // namespace tessaly
