/*
 * Decodes a TNC's KISS byte stream one byte at a time and builds outgoing frames. decode() is a
 * state machine. Between frames, bytes collect into a text line, delivered at LF or at the next
 * FEND. A FEND starts a frame whose type byte picks the payload state, and payload bytes are
 * unescaped into the frame buffer through append(). The closing FEND runs flushFrame(), which
 * passes the frame to deliver() and clears the per-frame state. Both buffers are capped, and an
 * overflow flag drops the rest of an item until its end marker. encode() is static and uses no
 * decoder state.
 */
#include "tessaly/io/connections/KissCodec.hpp"

#include "tessaly/UTF8.hpp"
#include "tessaly/platform/Log.hpp"

#include <utility>

namespace tessaly {

namespace {

constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR = 0x0D;

// White space and line ends at the ends of a line, read as ISO 8859-1 (which
// includes NEL 0x85 and the no-break space 0xA0).
bool isBlank(uint8_t byte) {
    return byte == ' ' || (byte >= 0x09 && byte <= 0x0D) || byte == 0x85 || byte == 0xA0;
}

}  // namespace

KissCodec::KissCodec(Handlers handlers) : handlers_(std::move(handlers)) {}

void KissCodec::decode(uint8_t byte) {
    switch (state_) {
    case State::WaitFEND:
        // LF ends the line. For "OK\r\n" the CR is skipped, so "OK" is delivered here.
        if (byte == LF) {
            flushMessage();
        } else if (byte == CR) {
            // Line ends are LF or CR LF; the CR carries nothing.
        } else if (byte == FEND) {
            // A FEND also ends any pending text, so a banner with no trailing LF is still
            // delivered before the frame starts.
            flushMessage();
            state_ = State::WaitCommand;
        } else if (messageOverflow_) {
            // The rest of an over-long line is dropped up to its end.
        } else if (message_.size() >= maxMessageLength) {
            TLOG_WARNING("Dropping a text line from the TNC longer than {} bytes", maxMessageLength);
            message_.clear();
            messageOverflow_ = true;
        } else {
            message_.push_back(byte);
        }
        break;
    case State::WaitCommand:
        // Staying in WaitCommand means "C0 C0 00" still reads 00 as the type byte.
        if (byte == FEND) break;  // repeated FENDs between frames
        command_ = byte;
        if (byte == KissComand::Code::hardware) {
            state_ = State::WaitHardwareCommand;
        } else if (byte == KissComand::Code::data) {
            state_ = State::WaitData;
        } else {
            state_ = State::WaitCommandData;
        }
        break;
    case State::WaitHardwareCommand:
        subcommand_ = byte;
        // A hardware frame's payload follows its subcommand byte.
        state_ = State::WaitCommandData;
        break;
    case State::WaitCommandData:
    case State::WaitData:
        if (byte == FEND) {
            flushFrame();
            state_ = State::WaitFEND;
        } else if (byte == FESC) {
            state_ = State::WaitEsc;
        } else {
            append(byte);
        }
        break;
    case State::WaitEsc:
        if (byte == TFESC) {
            append(FESC);
        } else if (byte == TFEND) {
            append(FEND);
        }
        // Anything else after FESC is a broken escape: the byte is lost and the
        // frame goes on.
        state_ = State::WaitData;
        break;
    }
}

void KissCodec::append(uint8_t byte) {
    // After an overflow every payload byte is dropped until flushFrame() clears the flag.
    if (frameOverflow_) return;
    // With 4096 bytes held, the 4097th byte frees the buffer and drops the whole frame.
    if (buffer_.size() >= maxFrameLength) {
        TLOG_WARNING("Dropping a KISS frame longer than {} bytes", maxFrameLength);
        buffer_.clear();
        buffer_.shrink_to_fit();
        frameOverflow_ = true;
        return;
    }
    buffer_.push_back(byte);
}

void KissCodec::flushFrame() {
    // The buffer keeps its capacity for the next frame.
    if (!buffer_.empty() && !frameOverflow_) deliver(buffer_);
    buffer_.clear();
    // Clearing the flag and the type bytes lets the next frame start fresh even after one that was
    // dropped.
    frameOverflow_ = false;
    command_.reset();
    subcommand_.reset();
}

void KissCodec::flushMessage() {
    Bytes line;
    // Moves the line out, so message_ is empty before any handler runs.
    line.swap(message_);
    const bool overflowed = messageOverflow_;
    messageOverflow_ = false;
    if (overflowed) return;
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && isBlank(line[begin])) ++begin;
    while (end > begin && isBlank(line[end - 1])) --end;
    // A line made only of blanks, such as a bare CR LF, delivers nothing.
    if (begin == end) return;
    if (handlers_.message) handlers_.message(latin1ToUTF8(std::span(line).subspan(begin, end - begin)));
}

void KissCodec::deliver(const Bytes& payload) {
    // An unset command_ never equals the data code, so a frame with no type byte goes to the
    // command handler.
    if (command_ == KissComand::Code::data) {
        if (handlers_.data) handlers_.data(payload);
        return;
    }
    if (handlers_.command) handlers_.command(KissComand(command_.value_or(0xFF), subcommand_, payload));
}

void KissCodec::reset() {
    buffer_.clear();
    // Unlike flushFrame(), reset() also gives the buffers' memory back.
    buffer_.shrink_to_fit();
    message_.clear();
    message_.shrink_to_fit();
    command_.reset();
    subcommand_.reset();
    state_ = State::WaitFEND;
    frameOverflow_ = false;
    messageOverflow_ = false;
}

Bytes KissCodec::encode(std::span<const uint8_t> payload, uint8_t command) {
    Bytes frame;
    frame.reserve(payload.size() + 2);
    frame.push_back(FEND);
    frame.push_back(command);
    for (uint8_t byte : payload) {
        // For example, payload {C0, 01} with type 00 encodes as C0 00 DB DC 01 C0.
        if (byte == FEND) {
            frame.push_back(FESC);
            frame.push_back(TFEND);
        } else if (byte == FESC) {
            frame.push_back(FESC);
            frame.push_back(TFESC);
        } else {
            frame.push_back(byte);
        }
    }
    frame.push_back(FEND);
    return frame;
}

}  // namespace tessaly
