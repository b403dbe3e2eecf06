#pragma once

// What the host knows about one Mobilinkd TNC: a property per setting or
// reading, which the configuration panel binds to by key, and the change
// tracking that tells the panel (through `dirty`) and the saving code
// (through changedProperties()) which settings the operator has edited and
// not yet sent.
//
//   settings.inputGain.set(4);            // observers of "inputGain" run, then
//                                         // "inputGain" is recorded, dirty = true
//   for (auto& key : settings.changedProperties()) send(*settings.saveFrame(key));
//   settings.dirty.set(false);            // forgets the recorded edits
//
// Exactly 17 keys are watched (keyPathsForValuesAffectingDirty()); every
// assignment of one of them records it, also of an unchanged value. The first
// five are the connection's AX.25 parameters, which live on the connection:
// a panel that edits them reports the edit with didChangeValue().
//
// Confined to the main thread: replies from the TNC are handed over to it
// before they touch the model. No locks.

#include "tessaly/Date.hpp"
#include "tessaly/io/connections/device_extensions/MobilinkdHardwareCommand.hpp"
#include "tessaly/model/Observable.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tessaly::mobilinkd {

// The modulations a TNC may offer, by the raw value the TNC uses.
enum class ModemType : uint8_t {
    AFSK1200 = 1,
    AFSK300 = 2,
    FSK9600 = 3,
    PSK31 = 4,
    OFDM = 5,
    MFSK16 = 6,
};

inline constexpr std::array<ModemType, 6> allModemTypes{ModemType::AFSK1200, ModemType::AFSK300, ModemType::FSK9600,
                                                        ModemType::PSK31,    ModemType::OFDM,    ModemType::MFSK16};

constexpr uint8_t rawValue(ModemType type) { return static_cast<uint8_t>(type); }
// Nothing for 0 and for 7 or more.
constexpr std::optional<ModemType> modemTypeFromRaw(uint8_t raw) {
    if (raw < 1 || raw > 6) return std::nullopt;
    return static_cast<ModemType>(raw);
}
// "1200 baud AFSK", "300 baud AFSK", "9600 baud FSK", "PSK31", "OFDM", "MFSK16".
std::string_view toString(ModemType type);

// The capability bits a TNC reports (LE16 on the wire).
class Capabilities {
public:
    static constexpr uint16_t trackDCD = 0x0001;
    static constexpr uint16_t squelch = 0x0002;
    static constexpr uint16_t inputAtten = 0x0004;
    static constexpr uint16_t firmwareVersion = 0x0008;
    static constexpr uint16_t batteryLevel = 0x0010;
    static constexpr uint16_t blutoothConnectionTracking = 0x0020;
    static constexpr uint16_t blutoothNameChange = 0x0040;
    static constexpr uint16_t blutoothPinChange = 0x0080;
    static constexpr uint16_t verboseError = 0x0100;
    static constexpr uint16_t EEPROMSave = 0x0200;
    static constexpr uint16_t adjustInput = 0x0400;
    static constexpr uint16_t dfuFirmware = 0x0800;

    constexpr Capabilities() = default;
    constexpr explicit Capabilities(uint16_t rawValue) : raw_(rawValue) {}
    constexpr uint16_t rawValue() const { return raw_; }
    constexpr bool contains(uint16_t bits) const { return (raw_ & bits) == bits; }
    friend constexpr bool operator==(Capabilities, Capabilities) = default;

private:
    uint16_t raw_ = 0;
};

// Which tone a test transmission sends.
enum class PTTMode : int {
    off = 0,
    space = 1,
    mark = 2,
    both = 3,
};

class MobilinkdSettings {
public:
    // One observable setting. Every assignment announces itself to the
    // property's observers, then to the model's key observers, then runs the
    // change tracking.
    template <class T>
    class Property {
    public:
        using Observer = typename Observable<T>::Observer;

        Property(MobilinkdSettings& owner, std::string_view key, T start) : owner_(owner), key_(key), value_(std::move(start)) {}
        Property(const Property&) = delete;
        Property& operator=(const Property&) = delete;

        const T& get() const { return value_.get(); }
        operator const T&() const { return value_.get(); }  // NOLINT: reads like the value
        std::string_view key() const { return key_; }

        void set(T value) {
            owner_.willStore(key_, value);
            value_.set(std::move(value));
            owner_.didChangeValue(key_);
        }

        // Called for later values, not the current one.
        PropertyObservation observe(Observer observer) const { return value_.observe(std::move(observer)); }

    private:
        MobilinkdSettings& owner_;
        std::string_view key_;
        Observable<T> value_;
    };

    MobilinkdSettings();
    virtual ~MobilinkdSettings() = default;
    MobilinkdSettings(const MobilinkdSettings&) = delete;
    MobilinkdSettings& operator=(const MobilinkdSettings&) = delete;

    // The 17 keys whose changes are recorded for saving; built once, shared.
    static const std::set<std::string, std::less<>>& keyPathsForValuesAffectingDirty();

    // The change tracking, run after every observable change: announces `key`
    // to the key observers; a watched key is recorded and makes the model
    // dirty; "dirty" turning false forgets the recorded keys.
    void didChangeValue(std::string_view key);

    // Calls `observer` with the key of every later change, after that key's
    // own observers.
    PropertyObservation observeKeys(std::function<void(const std::string& key)> observer) const {
        return keyFeed_.observe(std::move(observer));
    }

    // Restores the values a freshly asked TNC starts from, each through its
    // observable setter, and ends clean. Synchronous: the device extension
    // schedules it on the main queue.
    void applyReset();

    // The keys edited since the model was last clean. Sorted, so that saving
    // sends its commands in one repeatable order.
    const std::set<std::string>& changedProperties() const { return changedProperties_; }

    // The modem the TNC uses. Not observable by key: assigning it records
    // "modemType" and makes the model dirty.
    class RecordedModemType {
    public:
        explicit RecordedModemType(MobilinkdSettings& owner) : owner_(owner) {}
        RecordedModemType(const RecordedModemType&) = delete;
        RecordedModemType& operator=(const RecordedModemType&) = delete;
        ModemType get() const { return value_; }
        operator ModemType() const { return value_; }  // NOLINT: reads like the value
        void set(ModemType type) {
            value_ = type;
            owner_.changedProperties_.emplace("modemType");
            owner_.dirty.set(true);
        }

    private:
        MobilinkdSettings& owner_;
        ModemType value_ = ModemType::AFSK1200;
    };

    const std::set<ModemType>& supprtedModemTypes() const { return supprtedModemTypes_; }
    void setSupprtedModemTypes(std::set<ModemType> types) { supprtedModemTypes_ = std::move(types); }

    // The command that sends the setting recorded under `key`; nothing for a
    // key that is not sent this way (the AX.25 keys, unknown keys).
    std::optional<HardwareFrame> saveFrame(std::string_view key) const;

    // The command setOutputGain sends: one byte on the first API, else BE16.
    HardwareFrame outputGainFrame(int16_t value) const;

    Property<std::string> message{*this, "message", {}};
    Property<uint16_t> apiVersion{*this, "apiVersion", firstAPIVersion};
    // 0...10, a level bar.
    Property<int> inputLevel{*this, "inputLevel", 0};
    Property<int16_t> inputGain{*this, "inputGain", 0};
    Property<int16_t> inputGainMin{*this, "inputGainMin", 0};
    Property<int16_t> inputGainMax{*this, "inputGainMax", 0};
    Property<int8_t> inputTwist{*this, "inputTwist", 0};
    Property<int8_t> inputTwistMin{*this, "inputTwistMin", 0};
    Property<int8_t> inputTwistMax{*this, "inputTwistMax", 0};
    Property<int16_t> outputGain{*this, "outputGain", 0};
    Property<int16_t> outputGainMin{*this, "outputGainMin", 0};
    Property<int16_t> outputGainMax{*this, "outputGainMax", 255};
    Property<int8_t> outputTwist{*this, "outputTwist", 0};
    Property<int8_t> outputTwistMin{*this, "outputTwistMin", 0};
    Property<int8_t> outputTwistMax{*this, "outputTwistMax", 100};
    // Millivolts.
    Property<uint16_t> batteryLevel{*this, "batteryLevel", 0};
    Property<bool> inputAttenuation{*this, "inputAttenuation", false};
    Property<bool> dcd{*this, "dcd", false};
    Property<std::optional<std::string>> firmwareVersion{*this, "firmwareVersion", std::nullopt};
    Property<std::optional<std::string>> hardwareVersion{*this, "hardwareVersion", std::nullopt};
    Property<std::optional<std::string>> macAddress{*this, "macAddress", std::nullopt};
    Property<std::optional<std::string>> serialNumber{*this, "serialNumber", std::nullopt};
    Property<std::optional<Date>> dateTime{*this, "dateTime", std::nullopt};
    Property<std::string> bluetoothName{*this, "bluetoothName", {}};
    Property<bool> bluetoothConnectionTracking{*this, "bluetoothConnectionTracking", false};
    Property<bool> verbosity{*this, "verbosity", false};
    Property<uint8_t> pttChannel{*this, "pttChannel", 0};
    Property<bool> usbPowerOn{*this, "usbPowerOn", false};
    Property<bool> usbPowerOff{*this, "usbPowerOff", false};
    Property<bool> passall{*this, "passall", false};
    Property<bool> canTrackDCD{*this, "canTrackDCD", false};
    Property<bool> canSquelch{*this, "canSquelch", false};
    Property<bool> canInputAtten{*this, "canInputAtten", false};
    Property<bool> canOutputTwist{*this, "canOutputTwist", false};
    Property<bool> canFirmwareVersion{*this, "canFirmwareVersion", false};
    Property<bool> canBatteryLevel{*this, "canBatteryLevel", false};
    Property<bool> canBTConnTrack{*this, "canBTConnTrack", false};
    Property<bool> canBTNameChange{*this, "canBTNameChange", false};
    Property<bool> canBTPinChange{*this, "canBTPinChange", false};
    Property<bool> canVerbose{*this, "canVerbose", false};
    Property<bool> canEEPROMSave{*this, "canEEPROMSave", false};
    Property<bool> canAdjustInput{*this, "canAdjustInput", false};
    Property<bool> canDeviceFirmwareUpdate{*this, "canDeviceFirmwareUpdate", false};
    Property<bool> canPassall{*this, "canPassall", false};
    // Unsent edits exist. Setting it false (also when it already is) forgets
    // the recorded keys before its observers hear of it.
    Property<bool> dirty{*this, "dirty", false};
    RecordedModemType modemType{*this};

private:
    template <class T>
    void willStore(std::string_view key, const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!value && key == dirty.key()) changedProperties_.clear();
        }
    }

    std::set<ModemType> supprtedModemTypes_{ModemType::AFSK1200};
    std::set<std::string> changedProperties_;
    Observable<std::string> keyFeed_;
};

}  // namespace tessaly::mobilinkd
