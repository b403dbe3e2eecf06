// What a new object of each value type of the packet model holds before
// anything is assigned to it, one row per starting value (the packet's own are
// in PacketInitialValues_test.cpp).

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/APRSMessage.hpp"
#include "tessaly/AX25Packet.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Callsign.hpp"
#include "tessaly/Device.hpp"
#include "tessaly/FrequencyInfo.hpp"
#include "tessaly/FrequencyInfoFormatter.hpp"
#include "tessaly/RingBuffer.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/TelemetryReport.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tests/support/InitialValueRows.hpp"

namespace {

using tessaly::Callsign;

template <class T>
using Row = orvia::testing::InitialValueRow<T>;
using orvia::testing::expectRows;

TEST(InitialValuesOfValues, WeatherAndTelemetry) {
    const tessaly::WeatherReport weather(tessaly::Uuid::generate(), std::chrono::system_clock::now());
    using Weather = tessaly::WeatherReport;
    using Measure = std::optional<double> Weather::*;
    const std::vector<std::pair<const char*, Measure>> measures = {
        {"windDirection", &Weather::windDirection},
        {"windSpeed", &Weather::windSpeed},
        {"windGust", &Weather::windGust},
        {"temperature", &Weather::temperature},
        {"rainfallLastHour", &Weather::rainfallLastHour},
        {"rainfall24Hours", &Weather::rainfall24Hours},
        {"rainfallSinceMidnight", &Weather::rainfallSinceMidnight},
        {"rainfallRaw", &Weather::rainfallRaw},
        {"humidity", &Weather::humidity},
        {"barometricPressure", &Weather::barometricPressure},
        {"luminosity", &Weather::luminosity},
        {"snowfall", &Weather::snowfall},
    };
    for (const auto& [name, member] : measures) {
        SCOPED_TRACE(std::string("WeatherReport.") + name);
        EXPECT_FALSE(weather.*member);
    }

    const tessaly::TelemetryReport report(std::chrono::system_clock::now());
    expectRows<tessaly::TelemetryReport>("TelemetryReport", report,
                                         {
                                             {"sequence", [](const auto& r) { EXPECT_FALSE(r.sequence); }},
                                             {"projectTitle", [](const auto& r) { EXPECT_FALSE(r.projectTitle); }},
                                             {"channels", [](const auto& r) { EXPECT_TRUE(r.channels.empty()); }},
                                         });

    const tessaly::TelemetryValue value;
    expectRows<tessaly::TelemetryValue>("TelemetryValue", value,
                                        {
                                            {"analog", [](const auto& v) { EXPECT_TRUE(v.analog); }},
                                            {"value", [](const auto& v) { EXPECT_EQ(v.value, 0); }},
                                            {"name", [](const auto& v) { EXPECT_FALSE(v.name); }},
                                            {"unit", [](const auto& v) { EXPECT_FALSE(v.unit); }},
                                            {"coefficientA", [](const auto& v) { EXPECT_FALSE(v.coefficientA); }},
                                            {"coefficientB", [](const auto& v) { EXPECT_FALSE(v.coefficientB); }},
                                            {"coefficientC", [](const auto& v) { EXPECT_FALSE(v.coefficientC); }},
                                            {"bitSense", [](const auto& v) { EXPECT_FALSE(v.bitSense); }},
                                        });
}

TEST(InitialValuesOfValues, MessageFrequencyAndFormatter) {
    using tessaly::APRSMessage;
    // The memberwise constructor given no signature: what it leaves alone
    // starts absent or false.
    const APRSMessage message(tessaly::Uuid::generate(), Callsign("N0CALL"), std::nullopt, tessaly::Scope::local(),
                              "N1CALL", APRSMessage::MsgType::direct, APRSMessage::Direction::outgoing, std::nullopt,
                              std::nullopt, APRSMessage::Status::unacked, std::nullopt,
                              std::chrono::system_clock::now(), false, "Hello", 3);
    expectRows<APRSMessage>("APRSMessage", message,
                            {
                                {"conversation", [](const auto& m) { EXPECT_FALSE(m.conversation); }},
                                {"signature", [](const auto& m) { EXPECT_FALSE(m.signature); }},
                                {"verified", [](const auto& m) { EXPECT_FALSE(m.verified); }},
                                {"replyAckCapable", [](const auto& m) { EXPECT_FALSE(m.replyAckCapable); }},
                                {"replyAck", [](const auto& m) { EXPECT_FALSE(m.replyAck); }},
                            });

    for (const auto& info : {tessaly::FrequencyInfo(146.52), tessaly::FrequencyInfo::fromDescriptor("no frequency")}) {
        expectRows<tessaly::FrequencyInfo>("FrequencyInfo", info,
                                           {
                                               {"rxFrequency", [](const auto& f) { EXPECT_FALSE(f.rxFrequency); }},
                                               {"squelch", [](const auto& f) { EXPECT_FALSE(f.squelch); }},
                                               {"range", [](const auto& f) { EXPECT_FALSE(f.range); }},
                                               {"baud", [](const auto& f) { EXPECT_FALSE(f.baud); }},
                                           });
    }

    const tessaly::FrequencyInfoFormatter formatter;
    using Formatter = tessaly::FrequencyInfoFormatter;
    expectRows<Formatter>(
        "FrequencyInfoFormatter", formatter,
        {
            {"unitStyle", [](const auto& f) { EXPECT_EQ(f.unitStyle, Formatter::UnitStyle::short_); }},
            // Three fraction digits at most, two at least; the medium layout
            // pads the number to seven characters.
            {"freqFormatter",
             [](const auto& f) {
                 EXPECT_EQ(f.string(tessaly::FrequencyInfo(146.52)), "146.52 MHz");
                 EXPECT_EQ(f.string(tessaly::FrequencyInfo(1.2)), "1.20   MHz");
                 Formatter wordy;
                 wordy.unitStyle = Formatter::UnitStyle::medium;
                 EXPECT_EQ(wordy.string(tessaly::FrequencyInfo(1.2)), "1.20    MHz");
                 EXPECT_EQ(wordy.string(tessaly::FrequencyInfo(146.5251)), "146.525 MHz");
             }},
        });
}

TEST(InitialValuesOfValues, SymbolCallsignDeviceAndBuffers) {
    const tessaly::Symbol symbol("/", ">", std::nullopt, "Car");
    expectRows<tessaly::Symbol>("Symbol", symbol,
                                {
                                    {"type", [](const auto& s) { EXPECT_EQ(s.type(), tessaly::Symbol::SymbolType::regular); }},
                                    {"overlay", [](const auto& s) { EXPECT_FALSE(s.overlay()); }},
                                    {"transportType", [](const auto& s) { EXPECT_FALSE(s.transportType()); }},
                                    {"garmin", [](const auto& s) { EXPECT_FALSE(s.garmin()); }},
                                    {"iconName", [](const auto& s) { EXPECT_FALSE(s.iconName()); }},
                                });

    const Callsign callsign;
    expectRows<Callsign>("Callsign", callsign,
                         {
                             {"callsign", [](const auto& c) { EXPECT_EQ(c.description(), "NOCALL"); }},
                             {"ssid", [](const auto& c) { EXPECT_FALSE(c.ssid()); }},
                             {"used", [](const auto& c) { EXPECT_FALSE(c.used()); }},
                         });

    const tessaly::Device device;
    expectRows<tessaly::Device>("Device", device,
                                {
                                    {"model", [](const auto& d) { EXPECT_FALSE(d.model); }},
                                    {"pattern", [](const auto& d) { EXPECT_FALSE(d.pattern); }},
                                    {"deviceClass", [](const auto& d) { EXPECT_FALSE(d.deviceClass); }},
                                    {"vendor", [](const auto& d) { EXPECT_FALSE(d.vendor); }},
                                    {"messaging", [](const auto& d) { EXPECT_FALSE(d.messaging); }},
                                    {"prefix", [](const auto& d) { EXPECT_FALSE(d.prefix); }},
                                    {"suffix", [](const auto& d) { EXPECT_FALSE(d.suffix); }},
                                });

    const tessaly::AX25Packet frame;
    expectRows<tessaly::AX25Packet>("AX25Packet", frame,
                                    {
                                        {"MAX_FRAME_SIZE", [](const auto&) { EXPECT_EQ(tessaly::AX25Packet::MAX_FRAME_SIZE, 330u); }},
                                        {"bytes", [](const auto& f) { EXPECT_TRUE(f.bytes().empty()); }},
                                    });

    const tessaly::BufferCursor cursor(std::string_view("abc"));
    expectRows<tessaly::BufferCursor>(
        "BufferCursor", cursor,
        {
            {"byteOrder", [](const auto& c) { EXPECT_EQ(c.byteOrder(), tessaly::ByteOrder::littleEndian); }},
            {"position", [](const auto& c) { EXPECT_EQ(c.position(), 0); }},
        });

    const tessaly::RingBuffer<int> ring(4, 0);
    expectRows<tessaly::RingBuffer<int>>("RingBuffer", ring,
                                         {
                                             {"count", [](const auto& r) { EXPECT_EQ(r.count(), 0); }},
                                             {"added", [](const auto& r) {
                                                  EXPECT_FALSE(r.replete());
                                                  EXPECT_TRUE(r.begin() == r.end());
                                              }},
                                         });
}

}  // namespace
