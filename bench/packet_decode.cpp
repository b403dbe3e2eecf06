// Decoding speed of the packet codec on a realistic mix of APRS-IS traffic,
// every data type in roughly the proportions a full feed carries: mostly
// plain and compressed positions (with course/speed, PHG, RNG and DFS,
// altitude, timestamps, voice frequencies, comment telemetry) and, one line in
// six, Mic-E reports (position in the destination, altitude, telemetry and
// device suffixes in the text); then weather stations (positioned,
// positionless, Peet Bros and Ultimeter records), objects, items, relayed
// packets, messages with acks, rejects and bulletins, status texts, telemetry
// reports, queries, capabilities, raw NMEA sentences, user-defined data and
// Maidenhead beacons, with the paths and comments real stations send. The
// corpus comes from a seeded generator, so every run decodes the same lines.
//
// Prints, per form (TNC2 lines and AX.25 frames), lines per second and
// nanoseconds per line on one core.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"

namespace {

using tessaly::APRSPacket;
using tessaly::Bytes;
using tessaly::PacketFormat;

// Joins texts by appending (GCC 12 warns falsely on chains of operator+). The
// parts are a braced list so that the generator calls run left to right.
std::string cat(std::initializer_list<std::string> parts) {
    // Generates a fixed corpus of 10,000 TNC2 lines, keeps the AX.25 encoding of each line that
    // parses, and times three passes: decoding the lines, decoding the frames, and encoding the
    // decoded packets back to TNC2. CorpusGenerator joins a random call, tocall, path and payload
    // into each line; every sixth line is a Mic-E report drawn from a separate stream. corpus()
    // builds everything once on first use. A line that throws tessaly::Error is counted, not
    // fatal. setCounters turns the item total into lines per second and nanoseconds per line.
    std::string out;
    for (const auto& part : parts) out += part;
    return out;
}

class CorpusGenerator {
public:
    // The same seed always yields the same lines, because every helper draws from random_ in a
    // fixed order; reordering or adding draws changes the corpus.
    explicit CorpusGenerator(uint32_t seed) : random_(seed) {}

    std::vector<std::string> lines(std::size_t count) {
        std::vector<std::string> out;
        out.reserve(count);
        // i % 6 == 5 selects indices 5, 11, 17, …, so 10,000 lines contain 1,666 Mic-E lines.
        for (std::size_t i = 0; i < count; ++i) out.push_back(i % 6 == 5 ? micELine() : line());
        return out;
    }

private:
    // Non-Mic-E helpers all draw from this stream. Mic-E lines use a separately seeded one, so
    // changing the draws in line() leaves the Mic-E lines unchanged, and the reverse also holds.
    std::mt19937 random_;
    // Mic-E lines draw from their own stream.
    std::mt19937 micE_{0x4D696345u};

    // Yields 0 to n-1 by modulo; n must be positive, since zero would divide by zero.
    int below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    double uniform(double low, double high) {
        // Dividing by 2^32 maps the draw onto [0, 1), so the result lies in [low, high); for
        // example, uniform(-70, 70) spans 140 degrees.
        return low + (high - low) * (static_cast<double>(random_()) / 4294967296.0);
    }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        // Each element has the same chance, through below(N).
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

    std::string callsign() {
        // Built as prefix, one digit, two or three letters and an SSID. 0 fills three of the eight
        // SSID slots, so 3/8 of calls carry no suffix; an example is "DL" + "4" + "QXA" + "-9".
        static constexpr std::array<const char*, 16> prefixes{"DL", "K", "W", "N", "VK", "G", "F", "OH",
                                                              "JA", "VE", "PA", "ON", "SP", "OK", "EA", "I"};
        std::string call = pick(prefixes);
        call += static_cast<char>('0' + below(10));
        const int letters = 2 + below(2);
        for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + below(26));
        static constexpr std::array<int, 8> ssids{0, 0, 0, 5, 7, 9, 10, 15};
        const int ssid = pick(ssids);
        // SSID 0 is written as no suffix rather than "-0".
        if (ssid) call.append("-").append(std::to_string(ssid));
        return call;
    }

    std::string path() {
        // Six equally likely path shapes, each consuming a different number of callsign() draws
        // (case 4 uses three).
        switch (below(6)) {
            case 0: return cat({"WIDE1-1,WIDE2-1,qAR,", callsign()});
            case 1: return cat({"TCPIP*,qAC,T2", below(2) ? "FINLAND" : "POLAND"});
            case 2: return cat({callsign(), "*,WIDE2-1,qAR,", callsign()});
            case 3: return cat({"WIDE2-2,qAO,", callsign()});
            case 4: return cat({callsign(), "*,", callsign(), "*,WIDE2*,qAR,", callsign()});
            default: return cat({"qAS,", callsign()});
        }
    }

    std::string tocall() {
        static constexpr std::array<const char*, 8> tocalls{"APRS", "APDR16", "APMI06", "APLRG1",
                                                            "APX219", "APN391", "APORV1", "APK102"};
        return pick(tocalls);
    }

    std::string latitude() {
        const double value = uniform(-70, 70);
        // Fractional degrees times 60; for example, 49.0583 gives 3.50 minutes, printed with the
        // degrees as "4903.50N".
        const double minutes = (std::fabs(value) - std::floor(std::fabs(value))) * 60;
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%02d%05.2f%c", static_cast<int>(std::fabs(value)),
                      std::floor(minutes * 100) / 100, value >= 0 ? 'N' : 'S');
        return buffer;
    }

    std::string longitude() {
        // Longitude uses three degree digits, so 7.5 prints as "00730.00E".
        const double value = uniform(-179, 179);
        const double minutes = (std::fabs(value) - std::floor(std::fabs(value))) * 60;
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%03d%05.2f%c", static_cast<int>(std::fabs(value)),
                      std::floor(minutes * 100) / 100, value >= 0 ? 'E' : 'W');
        return buffer;
    }

    // Fills digits from the right as 33 + value % 91. Value 91 at width 2 gives codes 34 and 33.
    // Anything at or above 91^width silently loses its high digits.
    static std::string base91(long value, int width) {
        std::string out(static_cast<std::size_t>(width), '!');
        for (int i = width - 1; i >= 0; --i) {
            out[static_cast<std::size_t>(i)] = static_cast<char>(33 + value % 91);
            value /= 91;
        }
        return out;
    }

    std::string compressed(char table, char code) {
        const double lat = uniform(-70, 70);
        const double lon = uniform(-179, 179);
        std::string out(1, table);
        // Latitude 70 gives 20 × 380926 = 7,618,520. The largest possible value, 180 × 380926 =
        // 68,566,680, fits under 91^4 = 68,574,961, so four digits suffice; the longitude line
        // below peaks at the same 360 × 190463.
        out += base91(static_cast<long>((90 - lat) * 380926), 4);
        out += base91(static_cast<long>((180 + lon) * 190463), 4);
        out += code;
        // Course and speed bytes are drawn from restricted ranges, 90 and 40 values above 33.
        out += static_cast<char>(33 + below(90));  // course
        out += static_cast<char>(33 + below(40));  // speed
        out += 'G';
        return out;
    }

    std::string timestamp() {
        char buffer[32];
        // One in three stamps is "HHMMSSh"; the rest are "DDHHMMz" with the day from 1 to 28.
        if (below(3) == 0) {
            std::snprintf(buffer, sizeof buffer, "%02d%02d%02dh", below(24), below(60), below(60));
        } else {
            std::snprintf(buffer, sizeof buffer, "%02d%02d%02dz", 1 + below(28), below(24), below(60));
        }
        return buffer;
    }

    std::string extension() {
        char buffer[32];
        // Four equally likely cases, the last empty, so a quarter of positions have no extension.
        switch (below(4)) {
            case 0:
                std::snprintf(buffer, sizeof buffer, "%03d/%03d", below(360), below(80));
                return buffer;
            case 1:
                std::snprintf(buffer, sizeof buffer, "PHG%d%d%d%d", below(10), below(10), below(10), below(9));
                return buffer;
            case 2:
                if (below(2)) {
                    std::snprintf(buffer, sizeof buffer, "RNG%04d", below(200));
                } else {
                    std::snprintf(buffer, sizeof buffer, "DFS%d%d%d%d", below(10), below(10), below(10), below(9));
                }
                return buffer;
            default:
                return "";
        }
    }

    // Sixteen texts, one of them empty.
    std::string comment() {
        static constexpr std::array<const char*, 16> comments{
            "",
            "Mobile on the way home",
            "iGate & Digipeater 144.800 MHz",
            "73 de op Hans",
            "https://aprs.example.org",
            "Solar powered WX station",
            "Fill-in digi, 5W, vertical",
            "/A=001234 Hiking the ridge",
            "Stopped at the club house",
            "145.500MHz T088 -060 R50k Net Sunday 20:00",
            "QRV on 2m and 70cm",
            "On duty !W5!",
            "146.940MHz T100 -060 R25m Club repeater",
            "444.975MHz D023 +500 Linked",
            "Batt 12.8V |!!!\"!#!$!%!&!'| solar",
            "147.105MHz t100 (+) R40k",
        };
        std::string text = pick(comments);
        // One comment in four gets " /A=" plus six digits, from 000000 to 008999.
        if (below(4) == 0) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, " /A=%06d", below(9000));
            text += buffer;
        }
        return text;
    }

    std::string symbolPair() {
        // Each entry is table character then symbol code; position() splits them.
        static constexpr std::array<const char*, 10> symbols{"/>", "/-", "/k", "/[", "/_", "\\#", "/r", "/y", "S#", "/v"};
        return pick(symbols);
    }

    std::string position() {
        const std::string symbol = symbolPair();
        const std::string table(1, symbol[0]);
        const std::string code(1, symbol[1]);
        // The braced list fixes the draw order: latitude, longitude, extension, then comment.
        return cat({latitude(), table, longitude(), code, extension(), comment()});
    }

    std::string objectName() {
        static constexpr std::array<const char*, 8> names{"LEADER", "EVENT-1", "NET", "REPEATER",
                                                          "Hamfest", "QTH", "ARES-12", "W1AW-R"};
        // Names are at most eight characters; object callers pad them to nine.
        std::string name = pick(names);
        return name;
    }

    std::string weatherFields() {
        char buffer[96];
        // Fixed-width fields in one snprintf, so each weather line has the same field layout.
        std::snprintf(buffer, sizeof buffer, "g%03dt%03dr%03dp%03dP%03dh%02db%05d", below(60), 20 + below(80),
                      below(20), below(80), below(100), 10 + below(89), 9800 + below(500));
        return buffer;
    }

    std::string weatherSoftware() {
        static constexpr std::array<const char*, 4> names{"", "wRSW", "xweewx-4.10.2", "eCumulusDsVP"};
        return pick(names);
    }

    std::string weather() {
        char wind[16];
        std::snprintf(wind, sizeof wind, "%03d/%03d", below(360), below(40));
        // Six cases: case 0 positionless with a month-day-hour-minute stamp, 1 timestamped, 2
        // compressed, 3 one of three fixed records, and the default covers the remaining two
        // cases, uncompressed with '!' or '='.
        switch (below(6)) {
            case 0: {
                char stamp[48];  // room for any int, so the compiler sees no truncation
                std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d", 1 + below(12), 1 + below(28), below(24),
                              below(60));
                char direction[16];
                std::snprintf(direction, sizeof direction, "c%03ds%03d", below(360), below(40));
                return cat({"_", stamp, direction, weatherFields(), weatherSoftware()});
            }
            case 1:
                return cat({"@", timestamp(), latitude(), "/", longitude(), "_", wind, weatherFields(),
                            weatherSoftware()});
            case 2:
                return cat({"!", compressed('/', '_'), weatherFields(), weatherSoftware()});
            case 3:
                // Ultimeter packet record, Peet Bros data-log record and "#W1" line.
                switch (below(3)) {
                    case 0: return "$ULTW0031003702CE0069----000086A00001----011901CC00000005";
                    case 1: return "!!003100FFFFEC006903F200000032000000010005001E00070000";
                    default: return "#W1 0031003702CE0069";
                }
            default:
                return cat({below(2) ? "!" : "=", latitude(), "/", longitude(), "_", wind, weatherFields(),
                            weatherSoftware()});
        }
    }

    std::string addressee() {
        std::string call = callsign();
        // Pads to nine with spaces. The longest call, a two-letter prefix, digit, three letters
        // and "-15", is exactly nine characters, so nothing is cut.
        call.resize(9, ' ');
        return call;
    }

    std::string message() {
        static constexpr std::array<const char*, 6> texts{"Hello, are you on the net tonight?", "QSL, 73",
                                                          "Meet at the repeater", "Testing 1 2 3",
                                                          "On my way, ETA 20 min", "GM"};
        char number[16];
        // Drawn before the switch, so every branch consumes the same draws up to this point even
        // when it does not use the number.
        std::snprintf(number, sizeof number, "%d", 1 + below(999));
        // Cases 0 to 2 are plain numbered messages (3/8 of messages); then one each of reply-ack
        // form, ack, rej, bulletin and a PARM definition.
        switch (below(8)) {
            case 0: case 1: case 2: return cat({":", addressee(), ":", pick(texts), "{", number});
            case 3: return cat({":", addressee(), ":", pick(texts), "{", number, "}AB"});
            case 4: return cat({":", addressee(), ":ack", number});
            case 5: return cat({":", addressee(), ":rej", number});
            // "BLN", one digit and five spaces make the nine-character addressee.
            case 6: return cat({":BLN", std::to_string(below(10)), "     :Club meeting Friday 19:00 at the hall"});
            default: return cat({":", addressee(), ":PARM.Battery,Temp,Solar,Load,Light"});
        }
    }

    std::string query() {
        switch (below(4)) {
            case 0: return "?APRS?";
            case 1: return "?IGATE?";
            case 2: return "?WX?";
            default: return cat({":", addressee(), ":?APRSP"});
        }
    }

    std::string nmea() {
        char buffer[128];
        // Every field is a random number, so the sentence exercises parsing of the layout rather
        // than consistent values.
        std::snprintf(buffer, sizeof buffer, "$GPRMC,%02d%02d%02d,A,%04d.%04d,N,%05d.%04d,W,%03d.%d,%03d.%d,%02d%02d%02d,,",
                      below(24), below(60), below(60), below(9000), below(10000), below(18000), below(10000),
                      below(100), below(10), below(360), below(10), 1 + below(28), 1 + below(12), below(30));
        return buffer;
    }

    std::string maidenhead() {
        std::string locator;
        // Two letters A to R, two digits, then two letters a to x, for example "JO62qm".
        locator += static_cast<char>('A' + below(18));
        locator += static_cast<char>('A' + below(18));
        locator += static_cast<char>('0' + below(10));
        locator += static_cast<char>('0' + below(10));
        locator += static_cast<char>('a' + below(24));
        locator += static_cast<char>('a' + below(24));
        // Half are bracketed locators followed by a comment, half are '>' status texts ending in
        // "/G Home station".
        return below(2) ? cat({"[", locator, "]", comment()}) : cat({">", locator, "/G Home station"});
    }

    // Payloads in percent of the lines that are not Mic-E.
    std::string payload() {
        // The thresholds are cumulative percentages. 0–35 uncompressed positions (36%), 36–43
        // timestamped (8%), 44–55 compressed (12%), 56–65 weather (10%), 66–70 objects (5%), 71–72
        // items (2%), 73–77 third-party (5%), 78–82 messages (5%), 83–85 telemetry (3%), 86–91
        // status (6%). Query, capabilities, NMEA, user-defined data and Maidenhead each get 1%,
        // and 97–99 '!' positions the last 3%.
        const int roll = below(100);
        if (roll < 36) return cat({below(3) ? "!" : "=", position()});
        if (roll < 44) return cat({"@", timestamp(), position()});
        if (roll < 56) {
            const std::string symbol = symbolPair();
            return cat({below(2) ? "!" : "=", compressed(symbol[0], symbol[1]), comment()});
        }
        if (roll < 66) return weather();
        if (roll < 71) {
            std::string name = objectName();
            name.resize(9, ' ');
            // The name is padded to nine characters; '*' is chosen seven times in eight.
            return cat({";", name, below(8) ? "*" : "_", timestamp(), position()});
        }
        if (roll < 73) return cat({")", objectName(), below(8) ? "!" : "_", position()});
        // The relayed packet embeds a complete inner header, a two-element path ending in a
        // starred call, and a '!' position.
        if (roll < 78) return cat({"}", callsign(), ">", tocall(), ",TCPIP,", callsign(), "*:!", position()});
        if (roll < 83) return message();
        if (roll < 86) {
            char buffer[64];
            // A sequence number, five values 0 to 255 and eight binary digits.
            std::snprintf(buffer, sizeof buffer, "T#%03d,%03d,%03d,%03d,%03d,%03d,%d%d%d%d%d%d%d%d", below(1000),
                          below(256), below(256), below(256), below(256), below(256), below(2), below(2),
                          below(2), below(2), below(2), below(2), below(2), below(2));
            return cat({buffer, below(2) ? " Battery and solar" : ""});
        }
        // std::string() gives both arms of the conditional the same type; half the status texts
        // carry a timestamp.
        if (roll < 92) return cat({">", below(2) ? timestamp() : std::string(), "Monitoring 144.390, net at 8pm"});
        if (roll < 93) return query();
        if (roll < 94) return "<IGATE,MSG_CNT=30,LOC_CNT=12";
        if (roll < 95) return nmea();
        if (roll < 96) return "{Q1qwerty";
        if (roll < 97) return maidenhead();
        return cat({"!", position()});
    }

    // For example, "N2ABC-7>APRS,qAS,K4XY:!…"; the braced list draws callsign, tocall, path and
    // payload in that order.
    std::string line() { return cat({callsign(), ">", tocall(), ",", path(), ":", payload()}); }

    std::string micELine() {
        // This local below shadows the member so every Mic-E draw comes from micE_; digit turns
        // value % 10 into a character counted from '0' or 'P'.
        auto below = [this](int n) { return static_cast<int>(micE_() % static_cast<uint32_t>(n)); };
        auto digit = [](char base, long value) { return static_cast<char>(base + value % 10); };

        // Destination: latitude digits, message bits, N/S, +100 degrees, E/W.
        const long latitude = below(70 * 6000);  // hundredths of a minute
        const long degrees = latitude / 6000, minutes = latitude / 100 % 60, hundredths = latitude % 100;
        const long longitude = below(180 * 6000);
        const long lonDegrees = longitude / 6000, lonMinutes = longitude / 100 % 60, lonHundredths = longitude % 100;
        // Three lines in four use status 7. Otherwise 0 to 7 is drawn, and its bits choose 'P' or
        // '0' as the base for the first three destination digits.
        const int status = below(4) == 0 ? below(8) : 7;
        // True for longitudes under 10 or from 100 degrees on; it selects the 'P' base for the
        // fifth digit.
        const bool offset = lonDegrees < 10 || lonDegrees >= 100;
        std::string destination{digit(status & 4 ? 'P' : '0', degrees / 10), digit(status & 2 ? 'P' : '0', degrees),
                                digit(status & 1 ? 'P' : '0', minutes / 10), digit(below(2) ? 'P' : '0', minutes),
                                digit(offset ? 'P' : '0', hundredths / 10), digit(below(2) ? 'P' : '0', hundredths)};
        // Half the destinations get SSID -1 or -2.
        if (below(2)) destination.append("-").append(std::to_string(1 + below(2)));

        // Information field: longitude, speed and course, symbol.
        std::string info(1, below(4) ? '`' : '\'');
        // For example, 5 degrees gives 123, 45 gives 73, 105 gives 113 and 150 gives 78.
        const long degreeByte = lonDegrees < 10    ? lonDegrees + 118
                                : lonDegrees < 100 ? lonDegrees + 28
                                : lonDegrees < 110 ? lonDegrees + 8
                                                   : lonDegrees - 72;
        info += static_cast<char>(degreeByte);
        // 5 minutes gives 93, while 30 gives 58.
        info += static_cast<char>(lonMinutes > 9 ? lonMinutes + 28 : lonMinutes + 88);
        info += static_cast<char>(lonHundredths + 28);
        // Two lines in three move at 0 to 89 knots; the rest stand still.
        const int knots = below(3) ? below(90) : 0;
        const int course = below(360);
        // For example, 45 knots and course 270 give the bytes 112, 84 (50 + 2 + 32) and 98 (70 +
        // 28).
        info += static_cast<char>(knots / 10 < 20 ? knots / 10 + 108 : knots / 10 + 28);
        info += static_cast<char>(knots % 10 * 10 + course / 100 + 32);
        info += static_cast<char>(course % 100 + 28);
        static constexpr std::array<const char*, 6> symbols{">/", "k/", "[/", "v/", "j\\", "u/"};
        // Passing the local below makes the overload draw from micE_ rather than random_.
        info += pick(symbols, below);

        // Type code, telemetry, altitude, status text and device suffix.
        static constexpr std::array<const char*, 6> types{"`", "'", ">", "]", " ", ""};
        // The empty entry means no type code; "1A2B" follows a backtick in one case in four.
        const std::string type = pick(types, below);
        info += type;
        if (type == "`" && below(4) == 0) info += "1A2B";
        if (below(2)) {
            char altitude[4] = "!!!";
            long value = 10000 + below(3000);
            // Three base-91 digits of 10,000 to 12,999, followed by '}'. For example, 10,000 gives
            // codes 34, 51 and 114.
            for (int i = 2; i >= 0; --i, value /= 91) altitude[i] = static_cast<char>(33 + value % 91);
            info.append(altitude).append("}");
        }
        static constexpr std::array<const char*, 6> texts{"", "On my way home", "QRV 145.500", "Mobile",
                                                          "Hiking !W52!", "73"};
        info += pick(texts, below);
        // Two empty suffixes out of eight, so a quarter of lines end with the bare text.
        static constexpr std::array<const char*, 8> suffixes{"_%", "_\"", "_(", "_0", "=", "^", "", ""};
        info += pick(suffixes, below);

        static constexpr std::array<const char*, 6> calls{"DL1ABC-9", "K2XYZ-7", "VK3QQ-9", "JA1RR-7", "G4ABC-9",
                                                          "OH2XX-7"};
        static constexpr std::array<const char*, 3> paths{"WIDE1-1,WIDE2-1,qAR,DB0XYZ", "qAS,W1AW-10",
                                                          "WIDE2-2,qAO,K2IG"};
        // Same "source>destination,path:info" layout as line(), with call and path from short
        // fixed lists.
        return cat({pick(calls, below), ">", destination, ",", pick(paths, below), ":", info});
    }

    template <typename T, std::size_t N, typename Below>
    static const T& pick(const std::array<T, N>& items, Below& below) {
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }
};

// frames holds only lines that parsed and encoded, so its indices do not line up with lines.
struct Corpus {
    std::vector<std::string> lines;
    std::vector<Bytes> frames;
    std::size_t decodableLines = 0;
};

const Corpus& corpus() {
    static const Corpus instance = [] {
        Corpus c;
        // A fixed seed and count make every run decode the same 10,000 lines.
        c.lines = CorpusGenerator(20240611).lines(10000);
        for (const auto& line : c.lines) {
            try {
                auto packet = APRSPacket::fromTNC2(line);
                // Incremented before toBytes, so a line that parses but fails to encode is counted
                // here without adding a frame.
                ++c.decodableLines;
                c.frames.push_back(packet->toBytes(PacketFormat::AX25));
            } catch (const tessaly::Error&) {
            }
        }
        return c;
    }();
    return instance;
}

void setCounters(benchmark::State& state, std::size_t items) {
    state.SetItemsProcessed(static_cast<int64_t>(items));
    // kIsRate divides by elapsed seconds: 10,000 lines in 0.005 s gives 2,000,000 lines per
    // second.
    state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsRate);
    // items × 1e-9 divided by time and then inverted is time × 1e9 / items: 0.005 s for 10,000
    // lines gives 500 ns per line.
    state.counters["ns_per_line"] = benchmark::Counter(static_cast<double>(items) * 1e-9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void DecodeTNC2Lines(benchmark::State& state) {
    const auto& lines = corpus().lines;
    std::size_t items = 0;
    std::size_t failures = 0;
    for (auto _ : state) {
        for (const auto& line : lines) {
            try {
                auto packet = APRSPacket::fromTNC2(line);
                benchmark::DoNotOptimize(packet.get());
            } catch (const tessaly::Error&) {
                ++failures;
            }
        }
        items += lines.size();
    }
    setCounters(state, items);
    // failures accumulates over all passes, so dividing by iterations gives the failures of one
    // pass over the corpus.
    state.counters["failed_per_pass"] = static_cast<double>(failures) / static_cast<double>(state.iterations());
}

void DecodeAX25Frames(benchmark::State& state) {
    const auto& frames = corpus().frames;
    std::size_t items = 0;
    for (auto _ : state) {
        for (const auto& frame : frames) {
            try {
                auto packet = APRSPacket::fromAX25(frame);
                benchmark::DoNotOptimize(packet.get());
            } catch (const tessaly::Error&) {
            }
        }
        items += frames.size();
    }
    setCounters(state, items);
}

void EncodeTNC2Lines(benchmark::State& state) {
    std::vector<std::shared_ptr<APRSPacket>> packets;
    // The frames are decoded once before the loop, so only toBytes is timed.
    for (const auto& frame : corpus().frames) packets.push_back(APRSPacket::fromAX25(frame));
    std::size_t items = 0;
    for (auto _ : state) {
        for (const auto& packet : packets) {
            try {
                benchmark::DoNotOptimize(packet->toBytes(PacketFormat::TNC2));
            } catch (const tessaly::Error&) {
            }
        }
        items += packets.size();
    }
    setCounters(state, items);
}

}  // namespace

// Each iteration covers the whole corpus, so times are reported in milliseconds.
BENCHMARK(DecodeTNC2Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAX25Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeTNC2Lines)->Unit(benchmark::kMillisecond);
