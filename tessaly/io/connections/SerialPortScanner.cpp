/*
 * Lists the serial device files found directly in a device directory whose names belong to the
 * families in kBaseNames. A match takes its display name from a by-id symlink that points at it,
 * or otherwise from its file name. ttyS entries are kept only when sysfs reports a non-zero UART
 * type for them. Both roots are constructor arguments, so a scan can run against any directory
 * tree. Results are sorted by base name, then by suffix length and text, so ttyUSB2 comes before
 * ttyUSB10.
 */
#include "tessaly/io/connections/SerialPortScanner.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 7> kBaseNames = {"ttyUSB", "ttyACM", "rfcomm", "ttyAMA",
                                                         "ttyTHS", "ttymxc", "ttyS"};

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit((unsigned char)c); });
}

// The base name a device file name begins with, when the rest is its number.
std::optional<std::string_view> baseNameOf(std::string_view fileName) {
    // The part after the base must be non-empty and all digits: "ttyUSB0" gives "ttyUSB", while
    // "ttyUSB" alone or "ttyS0p1" gives nothing.
    for (std::string_view base : kBaseNames) {
        if (fileName.size() > base.size() && fileName.substr(0, base.size()) == base &&
            allDigits(fileName.substr(base.size()))) {
            return base;
        }
    }
    return std::nullopt;
}

// A PC serial port node exists for every possible port; the kernel reports a
// UART type of 0 where nothing answered.
bool uartPresent(const fs::path& sysRoot, const std::string& fileName) {
    std::ifstream in(sysRoot / "class" / "tty" / fileName / "type");
    int type = 0;
    // A missing or unreadable type file counts as no UART.
    return in >> type && type != 0;
}

// Kernel device file name -> stable name from /dev/serial/by-id.
std::map<std::string, std::string> stableNames(const fs::path& devRoot) {
    std::map<std::string, std::string> names;
    std::error_code error;
    // Errors end the loop quietly, so a missing by-id directory yields an empty map.
    for (fs::directory_iterator it(devRoot / "serial" / "by-id", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code linkError;
        // Only the target's last component is used as the key, so a link to "../../ttyUSB0" is
        // keyed as "ttyUSB0".
        const fs::path target = fs::read_symlink(it->path(), linkError);
        if (linkError) continue;
        // emplace keeps the first link seen when two by-id links point at the same device.
        names.emplace(target.filename().string(), it->path().filename().string());
    }
    return names;
}

}  // namespace

SerialPortScanner::SerialPortScanner(fs::path devRoot, fs::path sysRoot)
    : devRoot_(std::move(devRoot)), sysRoot_(std::move(sysRoot)) {}

std::vector<SerialPort> SerialPortScanner::scan() const {
    const auto stable = stableNames(devRoot_);
    std::vector<SerialPort> ports;
    std::error_code error;
    // An unreadable directory ends the scan early; whatever was already found is still sorted and
    // returned.
    for (fs::directory_iterator it(devRoot_, error), end; !error && it != end; it.increment(error)) {
        const std::string fileName = it->path().filename().string();
        const auto base = baseNameOf(fileName);
        if (!base) continue;
        if (*base == "ttyS" && !uartPresent(sysRoot_, fileName)) continue;
        const auto named = stable.find(fileName);
        // Fields in order: display name, base name, the digits after it, and the full path.
        ports.emplace_back(named != stable.end() ? named->second : fileName, std::string(*base),
                           fileName.substr(base->size()), (devRoot_ / fileName).string());
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPort& a, const SerialPort& b) {
        if (a.baseName() != b.baseName()) return a.baseName() < b.baseName();
        // Comparing suffix length first makes the order numeric for digit strings without leading
        // zeros: "9" (one digit) sorts before "10" (two digits).
        if (a.suffix().size() != b.suffix().size()) return a.suffix().size() < b.suffix().size();
        return a.suffix() < b.suffix();
    });
    return ports;
}

}  // namespace tessaly
