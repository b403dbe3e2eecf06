#pragma once

#include <chrono>
#include <string_view>

namespace tessaly::APRSMessageManagerConstants {

// Transmissions of a message; a decoded message starts with this many retries.
inline constexpr int maxRetries = 4;
// Group messages older than this are deleted by the periodic maintenance.
inline constexpr std::chrono::seconds groupExpireInterval{86400};
// Messages of no conversation (overheard traffic) older than this likewise.
inline constexpr std::chrono::seconds monitorExpireInterval{10800};
// How long a message may still be retried; also how old a signature may be
// and still verify.
inline constexpr std::chrono::seconds maxRetryAge{300};

inline constexpr std::string_view categoryGroupMessage = "MSG_GROUP";
inline constexpr std::string_view categoryDirectMessage = "MSG_DIRECT";
inline constexpr std::string_view categoryError = "ERROR";
inline constexpr std::string_view actionReplyId = "REPLY_ACTION";

inline constexpr int messageKeyBitSize = 160;
inline constexpr int messageKeyByteSize = 20;

}  // namespace tessaly::APRSMessageManagerConstants
