// Packets built from entities against direwolf's decode_aprs: stations,
// objects, items and area objects must come out with the name, position and
// symbol they were made with.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tessaly/model/APRSItem.hpp"
#include "tessaly/model/AreaObject.hpp"
#include "tessaly/model/Station.hpp"
#include "tests/integration/DirewolfTools.hpp"
#include "tests/support/ScopedConfig.hpp"

namespace {

using namespace tessaly;

class DirewolfEntityPacket : public orvia::testing::ConfigStoreTest {
protected:
    // Sets N0CALL-9 as the local station before each test, on top of the configuration set up by
    // the base fixture.
    DirewolfEntityPacket() { Config::setLocalStationCallsign(Callsign("N0CALL-9")); }
};

// Holds what read takes from one decode_aprs output. The coordinates stay NaN when no position is
// printed, which makes any EXPECT_NEAR on them fail.
struct Reading {
    std::string kind;  // "Object", "Item", "Position", "Weather Report"
    std::string name;  // object or item name; empty for stations
    std::string symbolDescription;
    double latitude = NAN;
    double longitude = NAN;
};

// decode_aprs prints the kind, the quoted name and the symbol on one line
// ("Object, "LEADER", normal car (side view)") and the position on the next
// ("N 49 03.5000, W 072 01.7500").
Reading read(const std::string& output) {
    Reading reading;
    std::smatch m;
    // Objects and items are tried first because only they print a quoted name. Otherwise the
    // station regex takes the "Position…" or "Weather Report" line.
    static const std::regex named(R"re(\n(Object|Item), "([^"]*)", ([^\n]*))re");
    // Position[^,\n]* keeps variants such as "Position with time" whole as the kind.
    static const std::regex station(R"(\n(Position[^,\n]*|Weather Report), ([^\n]*))");
    if (std::regex_search(output, m, named)) {
        reading.kind = m[1];
        reading.name = m[2];
        reading.symbolDescription = m[3];
    } else if (std::regex_search(output, m, station)) {
        reading.kind = m[1];
        reading.symbolDescription = m[2];
    }
    static const std::regex position(R"(([NS]) (\d+) ([\d.]+), ([EW]) (\d+) ([\d.]+))");
    if (std::regex_search(output, m, position)) {
        // Degrees plus minutes over 60, negated for S or W: "N 49 03.5000" gives 49 + 3.5/60 =
        // 49.058333.
        reading.latitude = (std::stod(m[2]) + std::stod(m[3]) / 60) * (m[1] == "N" ? 1 : -1);
        reading.longitude = (std::stod(m[5]) + std::stod(m[6]) / 60) * (m[4] == "E" ? 1 : -1);
    }
    return reading;
}

// decode_aprs's name of a symbol, learnt from a plain position written by hand.
std::string direwolfSymbolName(const Symbol& symbol) {
    // A position at 0° N 0° E with the symbol's table and code yields decode_aprs's own name for
    // that symbol. If decode_aprs fails, the name is empty.
    const auto output = orvia::testing::decodeAprs("N0CALL-9>APORV1:!0000.00N" + symbol.table() + "00000.00E" + symbol.code());
    return output ? read(*output).symbolDescription : "";
}

TEST_F(DirewolfEntityPacket, DecodeAprsReadsWhatTheEntityHolds) {
    if (!orvia::testing::haveTool("decode_aprs")) GTEST_SKIP() << "direwolf's decode_aprs not installed";

    // Every entity gets the same fixed timestamp.
    auto at = [](double latitude, double longitude) {
        Location location;
        location.coordinate = {latitude, longitude};
        location.timestamp = dateFromSecondsSince1970(1700000000);
        return location;
    };
    // 49.0583333 and -72.0291666 are 49° 03.50' N and 72° 01.75' W, which the
    // hundredths-of-a-minute position encodes exactly.
    auto station = std::make_shared<Station>(Uuid::generate(), "N0CALL-9", at(49.0583333, -72.0291666));
    station->setSymbol(Symbol::lookupSymbol("/-"));
    station->setSupportsMessaging(true);
    station->setComment("Home");
    auto weather = std::make_shared<Station>(Uuid::generate(), "N0CALL-9", at(-33.85, 151.2));
    weather->setSymbol(Symbol::lookupSymbol("/_"));
    auto report = std::make_shared<WeatherReport>(Uuid::generate(), dateFromSecondsSince1970(1700000000));
    report->windDirection = 220;
    report->windSpeed = 4;
    report->temperature = 77;
    weather->setWeather(report);
    auto object = std::make_shared<APRSObject>(Uuid::generate(), "LEADER", at(51.5, -0.12));
    object->setSymbol(Symbol::lookupSymbol("/>"));
    object->setComment("Object live");
    auto item = std::make_shared<APRSItem>(Uuid::generate(), "AID #2", at(60.17, 24.94));
    item->setSymbol(Symbol::lookupSymbol("/A"));
    auto area = std::make_shared<APRSObject>(Uuid::generate(), "ZONE", at(35.5, 139.75));
    area->setSymbol(Symbol::lookupSymbol("\\l"));
    // Only the area object's name, position and symbol are checked below, not its shape.
    area->setAreaObject(std::make_shared<AreaObject>(AreaObject::Shape::openCircle, AreaObject::Color::redHigh, 1, 0,
                                                     AreaObject::DashType::solid, true,
                                                     std::vector<CoordinateSpan>{{0.05, 0.05}}));

    struct Row {
        std::shared_ptr<APRSEntity> entity;
        std::string kind;
        std::string name;
    };
    // Stations have an empty name, and the area object must come out as an Object.
    const std::vector<Row> rows = {
        {station, "Position with time", ""}, {weather, "Weather Report", ""}, {object, "Object", "LEADER"},
        {item, "Item", "AID #2"},           {area, "Object", "ZONE"},
    };
    for (const auto& row : rows) {
        const auto packet = APRSPacket::make(*row.entity);
        const std::string line = packet->tnc2format();
        SCOPED_TRACE(line);
        const auto output = orvia::testing::decodeAprs(line);
        ASSERT_TRUE(output);
        // Any "ERROR" in the output means decode_aprs objected to the line, even if it still
        // printed fields.
        EXPECT_EQ(output->find("ERROR"), std::string::npos) << *output;
        const Reading reading = read(*output);
        // Compares only a prefix, since decode_aprs may print more words after the expected kind.
        EXPECT_EQ(reading.kind.substr(0, row.kind.size()), row.kind) << *output;
        EXPECT_EQ(reading.name, row.name);
        // The symbol text must equal what decode_aprs prints for the same symbol in a plain
        // position.
        EXPECT_EQ(reading.symbolDescription, direwolfSymbolName(*row.entity->symbol())) << *output;
        // Positions go out truncated to hundredths of a minute.
        EXPECT_NEAR(reading.latitude, row.entity->coordinate().latitude, 0.01 / 60 + 1e-9);
        // 0.01 / 60 degrees is one hundredth of a minute. The 1e-9 allows for floating-point error
        // at that bound.
        EXPECT_NEAR(reading.longitude, row.entity->coordinate().longitude, 0.01 / 60 + 1e-9);
    }
}

}  // namespace
