/*
 * Tests APRSPacket::make(entity), which turns a station, object or item into a packet ready to
 * send. The fixture sets the local callsign to N0CALL-9 and builds entities at one fixed place and
 * time, each with a chosen symbol and comment. The tests check several things: which data type
 * each kind of entity gets, that the entity's values are copied unchanged, and that compression
 * follows the beacon setting. They also check that weather stations go out as timestamped
 * positions, and that encoding with tnc2format then decoding with fromTNC2 gives back the same
 * entity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Device.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tessaly/model/APRSItem.hpp"
#include "tessaly/model/AreaObject.hpp"
#include "tessaly/model/Station.hpp"
#include "tests/support/PacketPayloads.hpp"
#include "tests/support/EntityOfPacket.hpp"
#include "tests/support/ScopedConfig.hpp"

namespace {

using namespace tessaly;

class PacketFromEntityTest : public orvia::testing::ConfigStoreTest {
protected:
    // make(entity) takes its source callsign from Config::localStationCallsign(), so every packet
    // here has source N0CALL-9, and the round trip expects this as the decoded owner.
    PacketFromEntityTest() { Config::setLocalStationCallsign(Callsign("N0CALL-9")); }

    // A place on whole hundredths of a minute, so that it survives the wire.
    static Location where() {
        Location location;
        // 49 + 3.5/60 is 49°03.50' and 72 + 1.75/60 is 72°01.75', negative for west, so the
        // encoder writes exactly "4903.50N" and "07201.75W", the text the payload checks expect.
        location.coordinate = {49 + 3.5 / 60, -(72 + 1.75 / 60)};
        // 1700000000 mod 86400 is 80000 seconds, which is 22:13:20 into the day, the "221320h"
        // that the weather payload expects.
        location.timestamp = dateFromSecondsSince1970(1700000000);
        return location;
    }

    template <typename Kind>
    static std::shared_ptr<Kind> make(const std::string& name, const char* symbol) {
        // Each entity gets a fresh Uuid, the given name and where(); Kind must have a constructor
        // taking these three.
        auto entity = std::make_shared<Kind>(Uuid::generate(), name, where());
        entity->setSymbol(Symbol::lookupSymbol(symbol));
        // EntityValuesAreTakenAsTheyAre expects this comment to come through unchanged, and the
        // signpost and weather tests clear it on purpose.
        entity->setComment("Orvia test");
        return entity;
    }

    // Encoded in the course/speed slot and after it, these values read "220/004g005t077h50b10132":
    // direction 220, speed 4, gust 5, temperature 77, humidity 50, and pressure 1013.2 written in
    // tenths as 10132.
    static std::shared_ptr<WeatherReport> weather() {
        auto report = std::make_shared<WeatherReport>(Uuid::generate(), dateFromSecondsSince1970(1700000000));
        report->windDirection = 220;
        report->windSpeed = 4;
        report->windGust = 5;
        report->temperature = 77;
        report->humidity = 50;
        report->barometricPressure = 1013.2;
        return report;
    }
};

using orvia::testing::entityOf;

// Only the kind of entity and supportsMessaging choose the type. A weather symbol or weather
// report never moves an object off OBJECT, and never moves a station off the timestamped position
// types.
TEST_F(PacketFromEntityTest, KindAndContentChooseTheDataType) {
    struct Row {
        const char* label;
        std::shared_ptr<APRSEntity> entity;
        APRSDataType dataType;
    };
    auto messaging = make<Station>("N0CALL-9", "/-");
    messaging->setSupportsMessaging(true);
    auto withWeather = make<Station>("N0CALL-9", "/-");
    withWeather->setWeather(weather());
    const std::vector<Row> rows = {
        {"item", make<APRSItem>("AID #2", "/A"), APRSDataType::ITEM},
        {"object", make<APRSObject>("LEADER", "/>"), APRSDataType::OBJECT},
        {"object with the weather symbol", make<APRSObject>("WXSITE", "/_"), APRSDataType::OBJECT},
        {"station", make<Station>("N0CALL-9", "/-"), APRSDataType::POSITION_TSTAMP},
        {"station taking messages", messaging, APRSDataType::POSITION_TSTAMP_MSG},
        {"weather symbol", make<Station>("N0CALL-9", "/_"), APRSDataType::POSITION_TSTAMP},
        {"alternate weather site", make<Station>("N0CALL-9", "\\_"), APRSDataType::POSITION_TSTAMP},
        {"weather report", withWeather, APRSDataType::POSITION_TSTAMP},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto packet = APRSPacket::make(*row.entity);
        EXPECT_EQ(packet->dataType, row.dataType);
        EXPECT_EQ(packet->sourceCallsign, Callsign("N0CALL-9"));
        EXPECT_EQ(packet->destinationCallsign, Config::softwareToCall());
        EXPECT_TRUE(packet->path.empty());
        EXPECT_TRUE(packet->rawData.empty());
        EXPECT_EQ(packet->format, PacketFormat::TNC2);
        // make sets objectName only for items and objects; station packets keep the starting empty
        // value.
        const bool named = row.dataType == APRSDataType::ITEM || row.dataType == APRSDataType::OBJECT;
        EXPECT_EQ(packet->objectName, named ? std::optional(row.entity->name()) : std::nullopt);
        // toBytes throws for INVALID, for types without an encoder, and for CR, LF or NUL in the
        // line, so this shows each chosen type has an encoder.
        EXPECT_NO_THROW(packet->toBytes(PacketFormat::TNC2)) << "every entity can be sent";
    }
}

TEST_F(PacketFromEntityTest, EntityValuesAreTakenAsTheyAre) {
    auto object = make<APRSObject>("LEADER", "/>");
    // where() sets no course or speed; the packet is expected to carry -1 for both, taken straight
    // from the location.
    Location unknownMotion = where();
    unknownMotion.altitude = 120;
    object->setLocation(unknownMotion);
    object->setKilled(true);
    object->setScope(Scope::all());
    object->setDataExtension(APRSDataExtension::phg(25, 6.096, 3, 90));
    object->setDevice(std::make_shared<Device>("Kenwood", "TH-D74", std::nullopt));
    // The packet's range is optional and starts empty, so a copied 0 must appear as a present 0
    // and not be dropped.
    object->setRange(0);

    const auto packet = APRSPacket::make(*object);
    EXPECT_EQ(packet->course, -1) << "an unknown course stays negative";
    EXPECT_EQ(packet->speed, -1);
    EXPECT_EQ(packet->altitude, 120);
    EXPECT_EQ(packet->timestamp, unknownMotion.timestamp);
    EXPECT_EQ(packet->range, 0.0) << "present even when 0";
    ASSERT_EQ(packet->dataExtensions.size(), 1u);
    EXPECT_EQ(packet->dataExtensions[0], *object->dataExtension());
    EXPECT_EQ(packet->device, object->device());
    EXPECT_EQ(packet->comment, "Orvia test");
    EXPECT_EQ(packet->symbol, object->symbol());
    EXPECT_TRUE(packet->killed);
    EXPECT_EQ(packet->scope, Scope::all());
    // make never assigns directivity, frequency or the connection id, so they keep their starting
    // empty values.
    EXPECT_FALSE(packet->directivity);
    EXPECT_FALSE(packet->frequency);
    EXPECT_FALSE(packet->connectionId());

    // make copies the extension only when the entity has one; otherwise dataExtensions stays empty
    // and is not given an empty element.
    object->setDataExtension(std::nullopt);
    EXPECT_TRUE(APRSPacket::make(*object)->dataExtensions.empty());
}

// make(entity) does not assign compressedPosition; the value comes from make(callsign), which
// reads the beacon setting at each call, so switching the setting between calls changes the
// result.
TEST_F(PacketFromEntityTest, CompressionFollowsTheBeaconSettingWhenMade) {
    const auto station = make<Station>("N0CALL-9", "/-");
    Config::setBeaconPositionType(BeaconPositionType::compressed);
    EXPECT_TRUE(APRSPacket::make(*station)->compressedPosition);
    Config::setBeaconPositionType(BeaconPositionType::uncompressed);
    EXPECT_FALSE(APRSPacket::make(*station)->compressedPosition);
}

TEST_F(PacketFromEntityTest, WeatherStationsGoOutAsPositionsWithTheirWeather) {
    for (bool messaging : {false, true}) {
        SCOPED_TRACE(messaging ? "messaging" : "no messaging");
        // Symbol "/_" makes this a weather station; the comment is cleared so the payload ends
        // right after the weather fields.
        auto station = make<Station>("N0CALL-9", "/_");
        station->setComment(std::nullopt);
        station->setSupportsMessaging(messaging);
        station->setWeather(weather());

        const auto packet = APRSPacket::make(*station);
        EXPECT_EQ(packet->weather(), station->weather()) << "the same report, shared";
        const std::string payload = tessaly::testing::encodedPayload(*packet);
        // The identifier is "@" with messaging and "/" without (POSITION_TSTAMP_MSG or
        // POSITION_TSTAMP). Then come the hms timestamp, the position, "_" as the symbol code, and
        // the weather in the course/speed slot and after it.
        EXPECT_EQ(payload, std::string(messaging ? "@" : "/") +
                               "221320h4903.50N/07201.75W_220/004g005t077h50b10132");

        // entityOf rebuilds an entity from the decoded packet, so this checks the report and
        // messaging flag at the entity level, not just in the packet.
        const auto decoded = entityOf(*APRSPacket::fromTNC2(packet->tnc2format()));
        ASSERT_TRUE(decoded->weather());
        EXPECT_EQ(decoded->weather()->windDirection, 220);
        EXPECT_EQ(decoded->weather()->windSpeed, 4);
        EXPECT_EQ(decoded->weather()->temperature, 77);
        EXPECT_EQ(decoded->weather()->humidity, 50);
        // value_or(0) turns a missing pressure into a clear failure rather than reading an empty
        // optional.
        EXPECT_NEAR(decoded->weather()->barometricPressure.value_or(0), 1013.2, 1e-9);
        EXPECT_TRUE(decoded->isWeatherStation());
        EXPECT_EQ(decoded->supportsMessaging(), messaging);
    }

    // A report held by a station with another symbol still reads as weather.
    auto car = make<Station>("N0CALL-9", "/>");
    // setWeather on a station packet puts in the weather symbol, so the decoder reads the fields
    // after the position as weather, and the car's "/>" comes back as "/_".
    car->setWeather(weather());
    const auto decoded = APRSPacket::fromTNC2(APRSPacket::make(*car)->tnc2format());
    EXPECT_TRUE(decoded->weather());
    ASSERT_TRUE(decoded->symbol);
    EXPECT_EQ(decoded->symbol->combined(), "/_");
}

TEST_F(PacketFromEntityTest, EntitiesSurviveTheWire) {
    auto station = make<Station>("N0CALL-9", "/-");
    station->setSupportsMessaging(true);
    // The PHG values are built from code digits, so they are values the extension can write
    // exactly, and the decoded extension can be compared for equality.
    station->setDataExtension(APRSDataExtension::phg(APRSDataExtension::powerFromCode(5),
                                                     APRSDataExtension::heightFromCode(1), 3,
                                                     APRSDataExtension::directivityFromCode(2)));
    auto object = make<APRSObject>("LEADER", "/>");
    auto killed = make<APRSObject>("EVENT-1", "/E");
    killed->setKilled(true);
    auto item = make<APRSItem>("AID #2", "/A");
    auto area = make<APRSObject>("ZONE", "\\l");
    // A filled red box with one corner offset of 0.01 degrees; it travels as an area object under
    // the "\l" symbol.
    area->setAreaObject(std::make_shared<AreaObject>(AreaObject::Shape::filledBox, AreaObject::Color::redHigh, 1, 0,
                                                     AreaObject::DashType::solid, true,
                                                     std::vector<CoordinateSpan>{{0.01, 0.01}}));
    area->setComment("Camp");
    auto signpost = make<APRSObject>("SIGN", "\\m");
    // The signpost shows "55", and with no comment its comment decodes as empty rather than
    // absent.
    signpost->setDisplay("55");
    signpost->setComment(std::nullopt);

    const std::vector<std::shared_ptr<APRSEntity>> entities = {station, object, killed, item, area, signpost};
    for (const auto& entity : entities) {
        SCOPED_TRACE(entity->name());
        const auto packet = APRSPacket::make(*entity);
        const std::string line = packet->tnc2format();
        ASSERT_FALSE(line.empty());
        const auto back = entityOf(*APRSPacket::fromTNC2(line));
        EXPECT_EQ(back->typeCode(), entity->typeCode());
        EXPECT_EQ(back->name(), entity->name());
        // The decoded owner is the source callsign, which is the local callsign set in the
        // fixture; being equal to it is why mine() is expected to be true.
        EXPECT_EQ(back->owner(), Callsign("N0CALL-9"));
        EXPECT_TRUE(back->mine());
        EXPECT_EQ(*back->symbol(), *entity->symbol());
        // A signpost's comment reads back empty rather than absent.
        EXPECT_EQ(back->comment().value_or(""), entity->comment().value_or(""));
        EXPECT_EQ(back->killed(), entity->killed());
        EXPECT_EQ(back->supportsMessaging(), entity->supportsMessaging());
        EXPECT_EQ(back->dataExtension(), entity->dataExtension());
        // A 1e-9 tolerance is enough because where() lies on whole hundredths of a minute, which
        // the uncompressed form writes exactly.
        EXPECT_NEAR(back->coordinate().latitude, entity->coordinate().latitude, 1e-9);
        EXPECT_NEAR(back->coordinate().longitude, entity->coordinate().longitude, 1e-9);
    }
}

}  // namespace
