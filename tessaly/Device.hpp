#pragma once

// The radio or program that sent a packet, as the device catalogue knows it
// (see DeviceCatalogue.hpp), and the two ways a packet reveals it:
//
//   destination call (tocall)   APK102-1        key "APK1nn" -> "^APK1\d\d"
//   Mic-E type code + status    `...text_"      suffix "_\"" -> "_\"$"
//                               >...text=       prefix ">" and suffix "="
//
// Stored form (`delimited()`), one line of the station table:
//
//   vendor;model;class;messaging      Kenwood;TH-D72;ht;1
//
// Fields are not escaped: a ";" inside a vendor or model shifts the fields
// when the text is read back.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tessaly/DevicePattern.hpp"

namespace tessaly {

class Device {
public:
    enum class DeviceClass { digi, wx, rig, app, dstar, tracker, satellite, ht, software };

    std::optional<std::string> model;
    // Recognises the destination call (tocall entries) or the status text
    // (Mic-E entries). Never part of the catalogue text or the stored form.
    std::optional<DevicePattern> pattern;
    std::optional<DeviceClass> deviceClass;
    std::optional<std::string> vendor;
    // Sends and receives APRS messages.
    bool messaging = false;
    // The Mic-E type code the device writes before its status text.
    std::optional<std::string> prefix;
    // The characters the device appends to its Mic-E status text.
    std::optional<std::string> suffix;

    Device() = default;
    // An unknown class word gives no class.
    Device(std::string vendor, std::string model, std::optional<std::string_view> deviceClass);
    static Device withModel(std::string model);
    // Reads the stored form. Fields after the fourth are ignored; missing
    // ones read as empty, so a short text gives empty vendor or model, no
    // class and no messaging rather than failing.
    static Device fromDelimited(std::string_view text);
    // One device object of the catalogue ("model", "class", "vendor",
    // "prefix", "suffix", "features"; null counts as absent; other members are
    // ignored). Throws nlohmann::json::exception for a member of the wrong
    // type. The pattern is left absent.
    static Device fromJSON(const nlohmann::json& object);

    std::string delimited() const;
    // The model, else the vendor, else the empty text.
    std::string description() const;

    // Whether the pattern matches somewhere in the text; false without one.
    bool matches(std::string_view text) const;
    // Whether this is the Mic-E device that wrote the type code and the status
    // text: a suffix of two or more characters ending the text is enough;
    // otherwise the type code must equal the prefix, and the text end in the
    // suffix when there is one.
    bool matches(std::optional<std::string_view> typeCode, std::string_view statusText) const;

    // The devices of the shared catalogue (DeviceCatalogue::shared()).
    static const std::vector<std::shared_ptr<const Device>>& knownToCallDevices();
    static const std::vector<std::shared_ptr<const Device>>& knownMicEDevices();

    // Catalogue building: each gives the device with its pattern set. A
    // pattern that does not compile is logged as a warning and the device
    // keeps the pattern it had.
    // Mic-E entry: the key becomes the suffix; pattern "<key>$".
    static Device buildMicEPattern(std::string_view key, Device device);
    // Legacy Mic-E entry: pattern "^<prefix>.*<suffix>$"; the key is not used.
    static Device buildLegacyMicEPattern(std::string_view key, Device device);
    // Tocall entry: "?" one character, "*" any run, "n" one digit, anything
    // else as it stands; pattern "^<key>", open at the end.
    static Device buildToCallPattern(std::string_view key, Device device);

    // Same vendor and same model; nothing else takes part.
    friend bool operator==(const Device& a, const Device& b) { return a.vendor == b.vendor && a.model == b.model; }
};

std::string_view toString(Device::DeviceClass deviceClass);
// Exactly the stored words ("digi", "wx", "rig", "app", "dstar", "tracker",
// "satellite", "ht", "software"), case-sensitive.
std::optional<Device::DeviceClass> deviceClassFromRawValue(std::string_view word);
// Any JSON value: a text is looked up as a word, anything else gives no class.
std::optional<Device::DeviceClass> deviceClassFromValue(const nlohmann::json& value);

}  // namespace tessaly
