#pragma once

// Input and output devices the user picks from a list: serial devices here,
// sound devices in the audio code.

#include <array>
#include <cstddef>
#include <string>

namespace tessaly {

class IODevice {
public:
    explicit IODevice(std::string name) : name_(std::move(name)) {}
    virtual ~IODevice() = default;

    // The name shown to the user.
    const std::string& name() const { return name_; }

    // Two devices are the same device only when they are the same object,
    // unless a subclass knows better.
    virtual bool isEqual(const IODevice& other) const { return this == &other; }
    virtual std::size_t hash() const { return std::hash<std::string>()(name_); }

private:
    std::string name_;
};

// One serial device: a KISS TNC, an NMEA receiver, a serial PTT line. Found
// by SerialPortScanner; a connection stores only its path and speed.
class SerialPort : public IODevice {
public:
    // The selectable line speeds in bits per second, for every serial panel.
    static constexpr std::array<int, 8> baudChoices = {300, 1200, 4800, 9600, 19200, 38400, 57600, 115200};

    SerialPort(std::string name, std::string baseName, std::string suffix, std::string path)
        : IODevice(std::move(name)), baseName_(std::move(baseName)), suffix_(std::move(suffix)), path_(std::move(path)) {}

    // The kernel's name without its number ("ttyUSB"), and the number ("0").
    const std::string& baseName() const { return baseName_; }
    const std::string& suffix() const { return suffix_; }
    // The device file to open ("/dev/ttyUSB0").
    const std::string& path() const { return path_; }

    // The same device file: a record of a device that went away matches the
    // record of the same path seen later, and a stored path finds its record.
    bool isEqual(const IODevice& other) const override {
        const auto* port = dynamic_cast<const SerialPort*>(&other);
        return port && port->path_ == path_;
    }
    // By path, so that it agrees with equality.
    std::size_t hash() const override { return std::hash<std::string>()(path_); }

    friend bool operator==(const SerialPort& a, const SerialPort& b) { return a.path_ == b.path_; }

private:
    std::string baseName_;
    std::string suffix_;
    std::string path_;
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::SerialPort> {
    std::size_t operator()(const tessaly::SerialPort& port) const noexcept { return port.hash(); }
};
