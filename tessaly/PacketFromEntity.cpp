// Turning an entity (own object, item or station) into a packet to send.
//
//   APRSItem    ->  )NAME!4903.50N/07201.75W>comment
//   APRSObject  ->  ;NAME     *092345z4903.50N/07201.75W>comment
//   Station     ->  @092345z4903.50N/07201.75W>comment      (= without messaging: /)
//   weather     ->  @092345z4903.50N/07201.75W_220/004g005t077...

#include <memory>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/model/APRSItem.hpp"
#include "tessaly/model/Config.hpp"

namespace tessaly {

std::shared_ptr<APRSPacket> APRSPacket::make(const APRSEntity& entity) {
    auto packet = make(Config::localStationCallsign());
    APRSPacket& p = *packet;
    p.format = PacketFormat::TNC2;
    p.symbol = entity.symbol();

    bool station = false;
    if (dynamic_cast<const APRSItem*>(&entity)) {
        p.dataType = APRSDataType::ITEM;
        p.objectName = entity.name();
    } else if (dynamic_cast<const APRSObject*>(&entity)) {
        p.dataType = APRSDataType::OBJECT;
        p.objectName = entity.name();
    } else {
        // A weather station goes out as a position report carrying its
        // weather: the positionless weather type has no position to write.
        p.dataType = entity.supportsMessaging() ? APRSDataType::POSITION_TSTAMP_MSG : APRSDataType::POSITION_TSTAMP;
        station = true;
    }

    p.rawData.clear();
    p.supportsMessaging = entity.supportsMessaging();
    p.destinationCallsign = Config::softwareToCall();
    p.path.clear();

    // Unknown course and speed stay negative, as the location holds them.
    const Location& location = entity.location();
    p.timestamp = location.timestamp;
    p.latitude = location.coordinate.latitude;
    p.longitude = location.coordinate.longitude;
    p.speed = location.speed;
    p.course = location.course;
    p.altitude = location.altitude;

    p.range = entity.range();
    if (entity.dataExtension()) p.dataExtensions = {*entity.dataExtension()};
    p.device = entity.device();
    p.comment = entity.comment();
    p.killed = entity.killed();
    p.scope = entity.scope();

    if (entity.weather()) {
        if (station) {
            // The packet's own weather rule: a weather symbol, so that the
            // fields after it read as weather, and the wind in the
            // course/speed slot.
            p.setWeather(entity.weather());
        } else {
            p.weather_ = entity.weather();
        }
    }
    return packet;
}

}  // namespace tessaly
