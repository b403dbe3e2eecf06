/*
 * Checks the digipeater path preset: joining a path into text, writing it to JSON and reading it
 * back through the nlohmann serializer, equality that looks only at the path, refusal of malformed
 * JSON, and decoding of every preset line in the shipped resource.
 */
#include "tessaly/model/AX25PathPreset.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "tessaly/Errors.hpp"
#include "tessaly/platform/Resources.hpp"

namespace tessaly {
namespace {

// Builds call signs from their text forms, so each table row states a path in the same notation
// its joined text uses.
std::vector<Callsign> calls(std::initializer_list<std::string_view> texts) {
    std::vector<Callsign> out;
    for (auto text : texts) out.emplace_back(text);
    return out;
}

TEST(AX25PathPreset, JoinsAndReadsBackItsPath) {
    const struct {
        std::vector<Callsign> path;
        std::string joined;
    } rows[] = {
        {calls({"WIDE1-1", "WIDE2-1"}), "WIDE1-1,WIDE2-1"},
        {{}, ""},
        {calls({"N0CALL-0", "WIDE2-2*"}), "N0CALL,WIDE2-2*"},
        {calls({"RELAY"}), "RELAY"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.joined);
        const AX25PathPreset preset("name", row.path);
        EXPECT_EQ(preset.joined(), row.joined);
        const nlohmann::json json = preset;
        EXPECT_EQ(json, (nlohmann::json{{"name", "name"}, {"path", row.joined}}));
        const auto read = json.get<AX25PathPreset>();
        EXPECT_EQ(read.name.get(), "name");
        // Equality compares paths only, so this holds for the "N0CALL-0" row even though the text
        // read back, "N0CALL", has no SSID.
        EXPECT_EQ(read, preset);
        EXPECT_EQ(read.joined(), row.joined);
    }
}

TEST(AX25PathPreset, EqualityIgnoresNamesAndUsedMarks) {
    // Different names and a used mark "*" on one call still compare equal.
    EXPECT_EQ(AX25PathPreset("a", calls({"WIDE1-1", "WIDE2-1"})), AX25PathPreset("b", calls({"WIDE1-1", "WIDE2-1*"})));
    EXPECT_EQ(AX25PathPreset("a", calls({"N0CALL-0"})), AX25PathPreset("a", calls({"N0CALL"})));
    EXPECT_FALSE(AX25PathPreset("a", calls({"WIDE1-1"})) == AX25PathPreset("a", calls({"WIDE1-1", "WIDE2-1"})));
    // Path length and the case of the call both take part in equality.
    EXPECT_FALSE(AX25PathPreset("a", calls({"WIDE1-1"})) == AX25PathPreset("a", calls({"wide1-1"})));
}

TEST(AX25PathPreset, DecodingNeedsTwoTexts) {
    const char* bad[] = {
        R"({"path":"WIDE1-1"})",
        R"({"name":"x"})",
        R"({"name":1,"path":"WIDE1-1"})",
        R"({"name":"x","path":["WIDE1-1"]})",
        R"({"name":"x","path":null})",
        R"(["x","WIDE1-1"])",
    };
    // Each text lacks a key, has a non-text value, or is not an object at all, so at() or
    // get<std::string>() throws a JSON exception.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(nlohmann::json::parse(text).get<AX25PathPreset>(), nlohmann::json::exception);
    }
    // The carriage return is a control character, so the Callsign built from that piece throws
    // ParsingError rather than a JSON exception.
    EXPECT_THROW(nlohmann::json::parse(R"({"name":"x","path":"WIDE1-1\r"})").get<AX25PathPreset>(), ParsingError);

    // Spaces stay; empty pieces are no calls.
    const auto spaced = nlohmann::json::parse(R"({"name":"x","path":"WIDE1-1, WIDE2-1,,"})").get<AX25PathPreset>();
    ASSERT_EQ(spaced.path.size(), 2u);
    EXPECT_EQ(spaced.path[1].callsign(), " WIDE2");
}

TEST(AX25PathPreset, ShippedPresetsAllDecode) {
    // The resource holds one JSON preset per line, and blank lines are skipped. The expected list
    // fixes the content and order of the shipped presets, so editing the resource means editing
    // this list; the last preset has an empty path.
    const auto data = Resources::standard().data("PathPresets", "txt");
    ASSERT_TRUE(data);
    std::istringstream lines(stringOf(*data));
    std::vector<std::string> joined;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        joined.push_back(nlohmann::json::parse(line).get<AX25PathPreset>().joined());
    }
    EXPECT_EQ(joined, (std::vector<std::string>{"WIDE1-1", "WIDE1-1,WIDE2-1", "WIDE2-1", ""}));
}

}  // namespace
}  // namespace tessaly
