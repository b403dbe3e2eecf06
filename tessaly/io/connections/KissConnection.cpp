/*
 * Frames commands and outgoing packets for any KISS transport, and routes what the decoder
 * reports. Data frames go to the APRS connection, text lines go to the device extension (or to the
 * connection's own message handling when there is no extension), and commands are posted as
 * notifications.
 */
#include "tessaly/io/connections/KissConnection.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/io/connections/APRSConnection.hpp"
#include "tessaly/io/connections/device_extensions/KissDeviceExtension.hpp"

namespace tessaly {

Bytes KissConnection::commandFrame(const KissComand& command) {
    Bytes payload;
    // The subcommand goes in front of the data inside the payload, so it is escaped with it.
    // Command 6, subcommand 0x28 and data 01 give C0 06 28 01 C0.
    if (command.subcommand) payload.push_back(*command.subcommand);
    payload.insert(payload.end(), command.data.begin(), command.data.end());
    return KissCodec::encode(payload, command.command);
}

Bytes KissConnection::dataFrame(APRSPacket& packet) {
    return KissCodec::encode(packet.toBytes(PacketFormat::AX25), KissComand::Code::data);
}

KissCodec::Handlers KissConnection::codecHandlers() {
    return KissCodec::Handlers{
        [this](const Bytes& frame) { aprsConnection().didReceive(frame); },
        [this](const std::string& line) { handleTncText(line); },
        [this](const KissComand& command) {
            // The sender is found through the APRS connection's shared owner. When there is no
            // owner yet, or the owner is not a KissConnection, the command is dropped.
            auto self = std::dynamic_pointer_cast<KissConnection>(aprsConnection().weak_from_this().lock());
            if (self) KissCodec::commandPoster(std::weak_ptr<KissConnection>(self))(command);
        },
    };
}

void KissConnection::handleTncText(const std::string& line) {
    if (auto extension = device()) {
        extension->handleIncomingMessage(line);
    } else {
        // The qualified call runs APRSConnection's own version, so an override that routes text
        // back to handleTncText, as KissSerialConnection's does, cannot loop back into here.
        aprsConnection().APRSConnection::didReceiveMessage(line);
    }
}

}  // namespace tessaly
