#pragma once

// The one thread on which the sockets and the reachability monitors do their
// I/O (an Asio io_context). It lives until the process ends. Nothing of a
// caller runs there: results are handed to the caller's DispatchQueue.

#include "tessaly/platform/Executor.hpp"

#include <asio/io_context.hpp>

#include <memory>

namespace tessaly::detail {

asio::io_context& ioContext();
// An executor over the I/O thread, for time-outs on a Clock.
const std::shared_ptr<Executor>& ioExecutor();

}  // namespace tessaly::detail
