/*
 * Unit tests drive the Mobilinkd extension through a recording port and a main run loop that runs
 * only when drained. Tests either call requests and setters and compare the frames the port
 * recorded, or feed replies through handleIncomingFrame() and drain before reading the model.
 * Draining in between lets them see state both before and after queued main-queue work such as
 * reset() and the clearing after saveSettings(). Failing sends are simulated with failAfter to
 * check which edits survive an error.
 */
#include "tessaly/io/connections/device_extensions/MobilinkdDeviceExtension.hpp"

#include "tessaly/HexText.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tests/support/LogCapture.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tessaly::mobilinkd {
namespace {

// A connection that records what it is asked to send and can refuse.
class RecordingPort : public MobilinkdPort {
public:
    // A refused frame is not recorded, so sent holds exactly the frames that went out; with
    // failAfter = 1 the first send succeeds and every later one throws.
    void sendHardwareFrame(const HardwareFrame& frame) override {
        if (failAfter && sent.size() >= *failAfter) throw std::runtime_error("line closed");
        sent.push_back(frame);
    }
    // Gates saveSettings(): while false it sends nothing and keeps the edits.
    bool isStarted() const override { return started; }
    // Gates setStreamVolume(): while false streaming stays off and nothing is sent.
    bool isConnected() const override { return connected; }
    AX25Settings ax25() const override { return settings; }
    // KISS parameter replies write through here, so tests read their effect from settings.
    void setAX25(const AX25Settings& value) override { settings = value; }

    std::vector<HardwareFrame> sent;
    // Empty means sends never fail.
    std::optional<std::size_t> failAfter;
    bool started = true;
    bool connected = true;
    AX25Settings settings;
};

class MobilinkdDeviceExtensionTest : public ::testing::Test {
protected:
    MobilinkdDeviceExtensionTest() {
        tnc = MobilinkdDeviceExtension::create(port);
        // Runs the reset() that create() scheduled, so every test starts from the reset model (for
        // example inputTwist 6, apiVersion 0x0100).
        loop->drain();
    }

    // A hardware reply, as the connection hands it over, applied on the main queue.
    void reply(uint8_t code, Bytes payload) {
        // Command 6 is the hardware command; the reply code travels as the subcommand.
        tnc->handleIncomingFrame(KissComand(6, code, payload));
        loop->drain();
    }

    // Declared before main, which is built from it; members initialise in declaration order and
    // tnc, declared last, is released first.
    std::shared_ptr<RunLoop> loop = RunLoop::create();
    ScopedMainQueue main{std::make_shared<DispatchQueue>("main", loop)};
    std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>();
    std::shared_ptr<MobilinkdDeviceExtension> tnc;
};

TEST_F(MobilinkdDeviceExtensionTest, ConstructionResetsTheModelOnTheMainQueue) {
    auto fresh = MobilinkdDeviceExtension::create(port);
    EXPECT_EQ(fresh->inputTwist.get(), 0);  // the start value, until the main queue runs
    loop->drain();
    EXPECT_EQ(fresh->inputTwist.get(), 6);
    EXPECT_EQ(fresh->inputGainMin.get(), -3);
    EXPECT_FALSE(fresh->dirty.get());
    EXPECT_TRUE(port->sent.empty());
}

TEST_F(MobilinkdDeviceExtensionTest, RepliesFillTheModel) {
    // 0x0F 0xA0 read big-endian is 0x0FA0 = 4000, and a battery reply also sets canBatteryLevel.
    reply(0x06, {0x0F, 0xA0});
    EXPECT_EQ(tnc->batteryLevel.get(), 4000);
    EXPECT_TRUE(tnc->canBatteryLevel.get());
    reply(0x30, {0x00, 0x1A, 0xFF});
    EXPECT_EQ(tnc->macAddress.get(), "00:1A:FF");
    reply(0x04, {0x80});
    EXPECT_EQ(tnc->inputLevel.get(), 9);
    // Squelch payload 0 turns dcd on and 2 turns it off.
    reply(0x0E, {0x00});
    EXPECT_TRUE(tnc->dcd.get());
    reply(0x0E, {0x02});
    EXPECT_FALSE(tnc->dcd.get());
    reply(0x1B, {0x20});
    EXPECT_EQ(tnc->outputTwist.get(), 32);
    EXPECT_TRUE(tnc->canOutputTwist.get());
    reply(0x11, {0x01});
    EXPECT_TRUE(tnc->verbosity.get());
    EXPECT_TRUE(tnc->canVerbose.get());
    reply(0x28, bytesOf("2.1.4"));
    EXPECT_EQ(tnc->firmwareVersion.get(), "2.1.4");
    reply(0x31, {0x24, 0x12, 0x31, 0x02, 0x23, 0x59, 0x58});
    ASSERT_TRUE(tnc->dateTime.get());
    EXPECT_EQ(secondsSince1970(*tnc->dateTime.get()), 1735689598.0);
    // 0xFFF4 read as a signed 16-bit value is -12.
    reply(0x7C, {0xFF, 0xF4});
    EXPECT_EQ(tnc->inputGainMin.get(), -12);
}

TEST_F(MobilinkdDeviceExtensionTest, CapabilitiesSetElevenFlagsAndIgnoreTheRest) {
    // Every bit is set, yet canDeviceFirmwareUpdate, canPassall and canOutputTwist stay false:
    // only eleven flags come from the bitmap.
    reply(0x7E, {0xFF, 0xFF});
    EXPECT_TRUE(tnc->canAdjustInput.get());
    EXPECT_FALSE(tnc->canDeviceFirmwareUpdate.get());
    EXPECT_FALSE(tnc->canPassall.get());
    EXPECT_FALSE(tnc->canOutputTwist.get());
    // Each capabilities reply recomputes all eleven flags, so canAdjustInput, true after the first
    // reply, is false again here.
    reply(0x7E, {0x01, 0x02});
    EXPECT_TRUE(tnc->canTrackDCD.get());
    EXPECT_TRUE(tnc->canEEPROMSave.get());
    for (const auto* flag : {&tnc->canSquelch, &tnc->canInputAtten, &tnc->canFirmwareVersion, &tnc->canBatteryLevel,
                             &tnc->canBTConnTrack, &tnc->canBTNameChange, &tnc->canBTPinChange, &tnc->canVerbose,
                             &tnc->canAdjustInput}) {
        SCOPED_TRACE(std::string(flag->key()));
        EXPECT_FALSE(flag->get());
    }
}

TEST_F(MobilinkdDeviceExtensionTest, OutputAndInputGainReadByAPIVersion) {
    // Under the reset apiVersion 0x0100 this payload reads as 1, and 0x0D sets inputAttenuation
    // instead of a gain.
    reply(0x0C, {0x01, 0x2C});
    EXPECT_EQ(tnc->outputGain.get(), 1);
    reply(0x0D, {0x02});
    EXPECT_TRUE(tnc->inputAttenuation.get());
    reply(0x7B, {0x01, 0x02, 0x03});  // wrong length: nothing at all
    EXPECT_EQ(tnc->apiVersion.get(), 0x0100);
    reply(0x7B, {0x01, 0x02});
    EXPECT_EQ(tnc->apiVersion.get(), 0x0102);
    // After apiVersion 0x0102 the same payload reads as 0x012C = 300, and 0x0D carries a signed
    // 16-bit input gain (0xFFFE = -2).
    reply(0x0C, {0x01, 0x2C});
    EXPECT_EQ(tnc->outputGain.get(), 300);
    reply(0x0D, {0xFF, 0xFE});
    EXPECT_EQ(tnc->inputGain.get(), -2);
}

TEST_F(MobilinkdDeviceExtensionTest, KissParameterRepliesSetTheConnectionsAX25Settings) {
    // Codes 0x21 to 0x25 each fill one field of the port's AX25Settings; duplex is true for 1 and
    // false for 0.
    reply(0x21, {30});
    reply(0x22, {200});
    reply(0x23, {5});
    reply(0x24, {3});
    reply(0x25, {1});
    EXPECT_EQ(port->settings, (AX25Settings{30, 200, 5, 3, true}));
    reply(0x25, {0});
    EXPECT_FALSE(port->settings.duplex);
}

TEST_F(MobilinkdDeviceExtensionTest, ModemTypeReplies) {
    // Extended reply 0x80 with first byte 0x01 reports the current modem type.
    reply(0x80, {0x01, 0x09});
    EXPECT_EQ(tnc->modemType.get(), ModemType::AFSK1200);
    reply(0x80, {0x01, 0x03});
    EXPECT_EQ(tnc->modemType.get(), ModemType::FSK9600);
    // The reply's clean step forgets the record its own assignment made.
    EXPECT_FALSE(tnc->dirty.get());
    EXPECT_TRUE(tnc->changedProperties().empty());
    // First byte 0x03 lists supported types; a value the set doesn't include, 0x07 here, is left
    // out.
    reply(0x80, {0x03, 0x01, 0x03, 0x07});
    EXPECT_EQ(tnc->supprtedModemTypes(), (std::set<ModemType>{ModemType::AFSK1200, ModemType::FSK9600}));
}

TEST_F(MobilinkdDeviceExtensionTest, WhichRepliesDiscardRecordedEdits) {
    const struct {
        const char* name;
        uint8_t code;
        Bytes payload;
        bool cleans;
    } rows[] = {
        {"level", 0x04, {0x10}, false},         {"battery", 0x06, {0x0F, 0xA0}, false},
        {"output gain", 0x0C, {0x05}, true},    {"attenuation", 0x0D, {0x00}, true},
        {"squelch", 0x0E, {0x02}, true},        {"verbosity", 0x11, {0x00}, true},
        {"input twist", 0x19, {0x02}, true},    {"output twist", 0x1B, {0x02}, true},
        {"tx delay", 0x21, {0x32}, true},       {"duplex", 0x25, {0x00}, true},
        {"firmware", 0x28, {0x41}, false},      {"hardware", 0x29, {0x41}, false},
        {"serial", 0x2F, {0x41}, false},        {"mac", 0x30, {0x01}, false},
        {"clock", 0x31, {0, 1, 1, 0, 0, 0, 0}, false},
        {"bt name", 0x42, {0x41}, false},       {"bt tracking", 0x46, {0x01}, true},
        {"usb on", 0x4A, {0x01}, true},         {"usb off", 0x4C, {0x01}, true},
        {"ptt channel", 0x50, {0x01}, true},    {"min twist", 0x79, {0xFF}, false},
        {"max twist", 0x7A, {0x09}, false},     {"api", 0x7B, {0x01, 0x00}, false},
        {"min gain", 0x7C, {0, 1}, false},      {"max gain", 0x7D, {0, 9}, false},
        {"capabilities", 0x7E, {0, 0}, true},   {"modem types", 0x80, {0x03, 0x01}, true},
        {"other extended", 0x80, {0x0C}, true}, {"unknown extended", 0x80, {0x05}, false},
        {"text not UTF-8", 0x29, {0xFF}, false}, {"unknown code", 0x26, {}, false},
        {"truncated battery", 0x06, {0x01}, false}, {"truncated squelch", 0x0E, {}, false},
        {"twist above 127", 0x1B, {0x90}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Records one edit before every row, so each row shows whether its reply keeps or discards
        // it.
        tnc->inputGain.set(3);
        reply(row.code, row.payload);
        // Rows that clean leave no recorded edits; truncated or out-of-range payloads never clean,
        // even for codes that normally do (squelch with no byte, twist 0x90 above 127).
        EXPECT_EQ(tnc->dirty.get(), !row.cleans);
        EXPECT_EQ(tnc->changedProperties().empty(), row.cleans);
        tnc->dirty.set(false);
    }
}

TEST_F(MobilinkdDeviceExtensionTest, BadRepliesAreLoggedAndLeaveTheModelAlone) {
    // Malformed and unknown replies: invalid UTF-8 text, short battery and clock payloads, twist
    // 0xFF above 127, unknown hardware and extended codes; none may change the model.
    orvia::testing::LogCapture log;
    tnc->hardwareVersion.set("TNC3");
    reply(0x29, {0xC0, 0x80});
    reply(0x06, {0x0F});
    reply(0x31, {0x24, 0x12});
    reply(0x1B, {0xFF});
    reply(0x26, {});
    reply(0x10, {0x00});
    reply(0x0F, {0x01});
    reply(0x2C, {0x01});
    reply(0x80, {0x05});
    // A command-6 frame with no subcommand and a frame of command 0x16 (22) are logged as unknown.
    tnc->handleIncomingFrame(KissComand(6, std::nullopt, Bytes{}));
    tnc->handleIncomingFrame(KissComand(0x16, std::nullopt, Bytes{0x41}));
    loop->drain();
    EXPECT_EQ(tnc->hardwareVersion.get(), "TNC3");
    EXPECT_EQ(tnc->batteryLevel.get(), 0);
    EXPECT_FALSE(tnc->canBatteryLevel.get());
    EXPECT_FALSE(tnc->dateTime.get());
    EXPECT_EQ(tnc->outputTwist.get(), 0);
    EXPECT_FALSE(tnc->canOutputTwist.get());
    const auto text = log.text();
    EXPECT_NE(text.find("warning Unknown hardware command 38\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("info Unknown command KISS Command: 6:16 - \0", 43) + "06 10 00\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("warning Unknown extende command 5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("info Unknown packet: KISS Command: 22 - A\n"), std::string::npos) << text;
    // Replies 0x0F and 0x2C are dropped without a log line carrying their hex.
    EXPECT_EQ(text.find(" 0f "), std::string::npos) << text;
    EXPECT_EQ(text.find(" 2c "), std::string::npos) << text;
}

TEST_F(MobilinkdDeviceExtensionTest, TextMessagesAndTextLines) {
    // 0x3D is messageCommand; the following 0xC0 alone is not valid UTF-8, so message keeps
    // "Hello".
    tnc->handleIncomingFrame(KissComand(0x3D, std::nullopt, bytesOf("Hello")));
    loop->drain();
    EXPECT_EQ(tnc->message.get(), "Hello");
    tnc->handleIncomingFrame(KissComand(0x3D, std::nullopt, Bytes{0xC0}));
    loop->drain();
    EXPECT_EQ(tnc->message.get(), "Hello");

    orvia::testing::LogCapture log;
    tnc->handleIncomingMessage("== TNC3 starting");
    tnc->handleIncomingMessage("Mobilinkd TNC3");
    EXPECT_EQ(log.text(), "debug == TNC3 starting\ninfo Mobilinkd TNC3\n");
}

TEST_F(MobilinkdDeviceExtensionTest, RequestsAndSettersSendTheirFrames) {
    // Without this flag requestSaveEEPROM() sends nothing.
    tnc->canEEPROMSave.set(true);
    // initDevice() sends the first expected frame, 0x10 0x00, switching verbosity off.
    tnc->initDevice();
    tnc->requestStopTransmitting();
    tnc->requestAllValues();
    tnc->requestCapabilities();
    tnc->requestStreamVolume();
    tnc->requestPollVolume();
    tnc->requestBatteryLevel();
    tnc->requestOutputGain();
    tnc->requestAutoAdjustInput();
    tnc->requestSaveEEPROM();
    // PTTMode off sends 0x0A, the same frame as requestStopTransmitting().
    tnc->requestTransmitSignal(PTTMode::off);
    tnc->requestTransmitSignal(PTTMode::space);
    tnc->requestTransmitSignal(PTTMode::mark);
    tnc->requestTransmitSignal(PTTMode::both);
    tnc->requestModemType();
    tnc->requestModemTypes();
    tnc->setDCD(true);
    tnc->setDCD(false);
    tnc->setBTConnTrack(true);
    tnc->setVerbosity(true);
    tnc->setUSBPowerOn(true);
    tnc->setUSBPowerOff(false);
    tnc->setPttChannel(2);
    tnc->setPassall(true);
    tnc->setInputAttenuation(true);
    // Under apiVersion 0x0100 this goes out as the single byte 0xFF;
    // SaveSendsEveryRecordedEditThenCleans shows 0x0102 sending 0x01 0x2C.
    tnc->setOutputGain(300);
    // -4 goes out as its two's-complement byte 0xFC.
    tnc->setOutputTwist(-4);
    tnc->setModemType(ModemType::FSK9600);
    const std::vector<HardwareFrame> expected = {
        {0x10, {0x00}}, {0x0A, {}},     {0x7F, {}},     {0x7E, {}},     {0x05, {}},       {0x04, {}},
        {0x06, {}},     {0x0C, {}},     {0x2B, {}},     {0x2A, {}},     {0x0A, {}},       {0x08, {}},
        {0x07, {}},     {0x09, {}},     {0x80, {0x01}}, {0x80, {0x03}}, {0x03, {0x00}},   {0x03, {0x02}},
        {0x45, {0x01}}, {0x10, {0x01}}, {0x49, {0x01}}, {0x4B, {0x00}}, {0x4F, {0x02}},   {0x51, {0x01}},
        {0x02, {0x02}}, {0x01, {0xFF}}, {0x1A, {0xFC}}, {0x80, {0x02, 0x03}},
    };
    EXPECT_EQ(port->sent, expected);
    EXPECT_FALSE(tnc->dirty.get());  // setters leave the model alone
}

TEST_F(MobilinkdDeviceExtensionTest, SaveEEPROMNeedsTheCapability) {
    tnc->saveEEPROM();
    EXPECT_TRUE(port->sent.empty());
}

TEST_F(MobilinkdDeviceExtensionTest, RequestSettingsResetsThenAsks) {
    tnc->inputTwist.set(2);
    tnc->requestSettings();
    // Only three frames: reset() itself sends nothing.
    EXPECT_EQ(port->sent, (std::vector<HardwareFrame>{{0x0A, {}}, {0x7F, {}}, {0x7E, {}}}));
    // A reply already queued behind the reset is applied after it.
    tnc->handleIncomingFrame(KissComand(6, 0x19, Bytes{0x01}));
    loop->drain();
    // 1, not the reset value 6: the reset queued by requestSettings() ran first and the reply
    // after it, and no edit remains recorded.
    EXPECT_EQ(tnc->inputTwist.get(), 1);
    EXPECT_FALSE(tnc->dirty.get());

    port->sent.clear();
    // The stop frame passes and the all-values request throws, so capabilities are never asked
    // for.
    port->failAfter = 1;
    EXPECT_THROW(tnc->requestSettings(), std::runtime_error);
    EXPECT_EQ(port->sent, (std::vector<HardwareFrame>{{0x0A, {}}}));
}

TEST_F(MobilinkdDeviceExtensionTest, SaveSendsEveryRecordedEditThenCleans) {
    // With 0x0102 inputGain goes out as two bytes (0x00 0x04) and outputGain as 0x01 0x2C;
    // inputAttenuation shares command 0x02 with inputGain.
    tnc->apiVersion.set(0x0102);
    tnc->inputGain.set(4);
    tnc->inputAttenuation.set(true);
    tnc->outputGain.set(300);
    tnc->modemType.set(ModemType::FSK9600);
    // Records a key with no frame of its own; saving sends nothing for it yet still clears it.
    tnc->didChangeValue("txDelay");
    orvia::testing::LogCapture log;
    tnc->saveSettings();
    // Sorted keys: inputAttenuation, inputGain, modemType, outputGain, txDelay (sends nothing).
    EXPECT_EQ(port->sent, (std::vector<HardwareFrame>{
                              {0x02, {0x02}}, {0x02, {0x00, 0x04}}, {0x80, {0x02, 0x03}}, {0x01, {0x01, 0x2C}}}));
    EXPECT_TRUE(tnc->dirty.get());  // cleared on the main queue
    loop->drain();
    EXPECT_FALSE(tnc->dirty.get());
    EXPECT_TRUE(tnc->changedProperties().empty());
    EXPECT_NE(log.text().find("debug Saving Mobilinkd settings"), std::string::npos);
}

TEST_F(MobilinkdDeviceExtensionTest, SaveWithNothingRecordedSendsNothing) {
    tnc->saveSettings();
    loop->drain();
    EXPECT_TRUE(port->sent.empty());
    EXPECT_FALSE(tnc->dirty.get());
}

TEST_F(MobilinkdDeviceExtensionTest, SaveWhileStoppedKeepsTheEdits) {
    port->started = false;
    tnc->dcd.set(true);
    orvia::testing::LogCapture log;
    tnc->saveSettings();
    loop->drain();
    EXPECT_TRUE(port->sent.empty());
    EXPECT_TRUE(tnc->dirty.get());
    EXPECT_EQ(log.text(), "debug Can't save when connection is not started\n");
}

TEST_F(MobilinkdDeviceExtensionTest, AFailedSaveKeepsEveryEditIncludingThoseSent) {
    // Sorted keys put dcd first; it is sent, passall throws and verbosity is never tried, yet all
    // three stay recorded.
    tnc->dcd.set(true);
    tnc->passall.set(true);
    tnc->verbosity.set(true);
    port->failAfter = 1;
    EXPECT_THROW(tnc->saveSettings(), std::runtime_error);
    loop->drain();
    EXPECT_EQ(port->sent, (std::vector<HardwareFrame>{{0x03, {0x00}}}));
    EXPECT_TRUE(tnc->dirty.get());
    EXPECT_EQ(tnc->changedProperties(), (std::set<std::string>{"dcd", "passall", "verbosity"}));
}

TEST_F(MobilinkdDeviceExtensionTest, AnEditIsDiscardedByACleaningReplyBeforeSaving) {
    tnc->inputGain.set(5);
    // The squelch reply cleans the model, discarding the inputGain edit before it can be saved.
    reply(0x0E, {0x00});
    tnc->saveSettings();
    EXPECT_TRUE(port->sent.empty());
}

TEST_F(MobilinkdDeviceExtensionTest, StreamVolume) {
    tnc->setStreamVolume(true);
    // The second call sends nothing: only a change of value sends.
    tnc->setStreamVolume(true);
    EXPECT_EQ(port->sent, (std::vector<HardwareFrame>{{0x05, {}}}));
    EXPECT_TRUE(tnc->streamVolume());
    tnc->setStreamVolume(false);
    EXPECT_EQ(port->sent.back(), (HardwareFrame{0x04, {}}));
    EXPECT_FALSE(tnc->streamVolume());

    // The next send throws; setStreamVolume() logs it instead of rethrowing and keeps the old
    // value false.
    port->failAfter = port->sent.size();
    tnc->setStreamVolume(true);
    EXPECT_FALSE(tnc->streamVolume());

    port->failAfter.reset();
    // While disconnected a request for true leaves streaming false and sends nothing.
    port->connected = false;
    port->sent.clear();
    tnc->setStreamVolume(true);
    EXPECT_FALSE(tnc->streamVolume());
    EXPECT_TRUE(port->sent.empty());
}

TEST_F(MobilinkdDeviceExtensionTest, WorkQueuedForAReleasedExtensionIsDropped) {
    // The queued battery reply holds the extension only weakly, so releasing tnc expires it at
    // once.
    tnc->handleIncomingFrame(KissComand(6, 0x06, Bytes{0x0F, 0xA0}));
    std::weak_ptr<MobilinkdDeviceExtension> weak = tnc;
    tnc.reset();
    EXPECT_TRUE(weak.expired());
    // Draining runs the queued work, which finds the extension gone and drops the reply.
    loop->drain();
}

}  // namespace
}  // namespace tessaly::mobilinkd
