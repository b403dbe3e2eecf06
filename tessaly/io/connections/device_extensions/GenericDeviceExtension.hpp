#pragma once

// The extension of a plain KISS TNC: nothing to set up; the TNC's text lines
// are logged at debug level.

#include "tessaly/io/connections/device_extensions/KissDeviceExtension.hpp"

namespace tessaly {

class GenericDeviceExtension : public KissDeviceExtension {
public:
    GenericDeviceExtension() = default;
    // Stands in for a kind this program cannot build, keeping its type so
    // that the user's choice is stored again unchanged.
    explicit GenericDeviceExtension(KissDeviceExtensionType standingFor) : type_(standingFor) {}

    KissDeviceExtensionType type() const override { return type_; }
    void initDevice() override {}
    void shutdownDevice() override {}
    void handleIncomingKissCommand(const KissComand&) override {}
    void handleIncomingMessage(const std::string& message) override;

private:
    KissDeviceExtensionType type_ = KissDeviceExtensionType::generic;
};

}  // namespace tessaly
