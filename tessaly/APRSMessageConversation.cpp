// Stand-in until the station model's conversations join the framework: the
// station model defines conversationFor() beside Conversation and removes this
// file. Until then a decoded message belongs to no conversation.

#include "tessaly/APRSMessage.hpp"

namespace tessaly {

std::shared_ptr<Conversation> conversationFor(const APRSMessage& /*message*/) { return nullptr; }

}  // namespace tessaly
