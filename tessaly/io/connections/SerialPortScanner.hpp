#pragma once

// Lists the serial devices present on a Linux machine:
//
//   /dev/ttyUSB*    USB serial adapters (FTDI, CP210x, CH340...)
//   /dev/ttyACM*    USB CDC devices (most TNCs and GPS receivers built on a microcontroller)
//   /dev/rfcomm*    Bluetooth serial links bound by rfcomm
//   /dev/ttyAMA*, /dev/ttyTHS*, /dev/ttymxc*   on-board UARTs of small boards
//   /dev/ttyS*      PC serial ports, only those the kernel found a UART behind
//                   (/sys/class/tty/ttyS<n>/type is not 0)
//
// A device that /dev/serial/by-id names is shown under that stable name
// ("usb-Mobilinkd_TNC3-if00"); any other under its kernel name ("ttyACM0").
// The path is always the kernel's device file, which is what is opened.
// Arrival and removal are watched elsewhere; this only takes a snapshot.

#include <filesystem>
#include <vector>

#include "tessaly/io/connections/IODevice.hpp"

namespace tessaly {

class SerialPortScanner {
public:
    // The machine's own /dev and /sys; a test points both at a folder of its own.
    explicit SerialPortScanner(std::filesystem::path devRoot = "/dev", std::filesystem::path sysRoot = "/sys");

    // Every serial device present, ordered by path (ttyACM0 before ttyACM10
    // by number, not by text). Never throws: an unreadable folder gives none.
    std::vector<SerialPort> scan() const;

private:
    std::filesystem::path devRoot_;
    std::filesystem::path sysRoot_;
};

}  // namespace tessaly
