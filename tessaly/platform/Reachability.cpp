/*
 * Judges whether a host can be reached from a netlink dump of the kernel's routing table. While
 * monitoring, it keeps that judgement current from the kernel's link and route change messages.
 * start hands a second, non-blocking netlink socket to the shared I/O context, where each incoming
 * message triggers a fresh dump. Crossing into or out of unavailable posts a callback to the
 * caller's queue. A generation counter, bumped by start and stop, makes reads and hand-overs from
 * an earlier session drop out, and the stream lives in a shared Watch so pending reads and closes
 * can outlast the monitor.
 */
#include "tessaly/platform/Reachability.hpp"

#include "tessaly/Errors.hpp"
#include "tessaly/platform/IoService.hpp"
#include "tessaly/platform/Log.hpp"

#include <asio/ip/address.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace tessaly {

namespace {

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host.ends_with(".localhost")) return true;
    asio::error_code error;
    const auto address = asio::ip::make_address(host, error);
    return !error && address.is_loopback();
}

// Asks the kernel for its routes: reachable when one unicast route of the main
// table leaves through an interface other than loopback.
ReachabilityMonitor::State routeState() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return ReachabilityMonitor::State::unknown;
    struct Request {
        nlmsghdr header;
        rtmsg message;
    } request{};
    // The socket is blocking, so recv waits for each part of the dump; AF_UNSPEC with NLM_F_DUMP
    // asks for IPv4 and IPv6 routes together.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.message.rtm_family = AF_UNSPEC;
    if (::send(fd, &request, request.header.nlmsg_len, 0) < 0) {
        ::close(fd);
        return ReachabilityMonitor::State::unknown;
    }
    // if_nametoindex returns 0 when no interface is named lo, and then every output interface
    // counts as leaving the machine.
    const unsigned loopback = if_nametoindex("lo");
    bool routeOut = false;
    bool done = false;
    bool failed = false;
    std::array<char, 32768> buffer{};
    while (!done && !failed) {
        const auto received = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (received <= 0) {
            failed = true;
            break;
        }
        // One datagram may hold several messages. The dump ends with NLMSG_DONE, and an error
        // message or a failed recv makes the answer unknown rather than unavailable.
        auto length = static_cast<unsigned>(received);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            if (header->nlmsg_type == NLMSG_DONE) {
                done = true;
                break;
            }
            if (header->nlmsg_type == NLMSG_ERROR) {
                failed = true;
                break;
            }
            if (header->nlmsg_type != RTM_NEWROUTE) continue;
            const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(header));
            if (route->rtm_table != RT_TABLE_MAIN || route->rtm_type != RTN_UNICAST) continue;
            auto attributeLength = RTM_PAYLOAD(header);
            for (auto* attribute = RTM_RTA(route); RTA_OK(attribute, attributeLength);
                 attribute = RTA_NEXT(attribute, attributeLength)) {
                if (attribute->rta_type != RTA_OIF || RTA_PAYLOAD(attribute) < sizeof(int)) continue;
                int index = 0;
                std::memcpy(&index, RTA_DATA(attribute), sizeof(index));
                // For example, a default route through eth0 makes the state reachable, while a
                // main table holding only routes through lo leaves it unavailable.
                if (static_cast<unsigned>(index) != loopback) routeOut = true;
            }
        }
    }
    ::close(fd);
    if (failed) return ReachabilityMonitor::State::unknown;
    return routeOut ? ReachabilityMonitor::State::reachable : ReachabilityMonitor::State::unavailable;
}

class NetlinkReachability final : public ReachabilityMonitor,
                                  public std::enable_shared_from_this<NetlinkReachability> {
public:
    NetlinkReachability(std::string host, std::shared_ptr<DispatchQueue> queue)
        : loopback_(isLoopbackHost(host)), queue_(std::move(queue)), watch_(std::make_shared<Watch>()) {}

    ~NetlinkReachability() override {
        // Closing must happen where the stream's handlers run.
        asio::post(detail::ioContext(), [watch = watch_] {
            asio::error_code ignored;
            watch->stream.close(ignored);
        });
    }

    void start() override {
        std::lock_guard lock(mutex_);
        if (monitoring_) return;
        // The state is evaluated at once under the lock, so state() is current from the first
        // call. A loopback host stays reachable, opens no socket and never calls back.
        state_ = evaluate();
        if (!loopback_) {
            // Non-blocking, as the asio stream needs, and subscribed to link changes and to IPv4
            // and IPv6 route changes.
            const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
            sockaddr_nl address{};
            address.nl_family = AF_NETLINK;
            address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
                const int error = errno;
                if (fd >= 0) ::close(fd);
                throw ConnectionError::ioFailed("Cannot watch the network: " + IOError::posixErrorMessage(error));
            }
            // The hand-over carries the new generation. If stop or another start ran before it,
            // the descriptor is closed instead of assigned; closing the stream first drops a
            // descriptor left by an earlier session.
            asio::post(detail::ioContext(), [self = shared_from_this(), fd, generation = ++generation_] {
                if (self->generation_ != generation) {
                    ::close(fd);
                    return;
                }
                asio::error_code ignored;
                self->watch_->stream.close(ignored);
                self->watch_->stream.assign(fd);
                self->readNext(generation);
            });
        }
        monitoring_ = true;
    }

    void stop() override {
        std::lock_guard lock(mutex_);
        if (!monitoring_) return;
        monitoring_ = false;
        // Bumping the generation makes any pending read or queued hand-over return without acting,
        // and closing the stream ends the pending read with an error.
        ++generation_;
        asio::post(detail::ioContext(), [watch = watch_] {
            asio::error_code ignored;
            watch->stream.close(ignored);
        });
    }

    State state() const override {
        std::lock_guard lock(mutex_);
        return monitoring_ ? state_ : evaluate();
    }

private:
    State evaluate() const { return loopback_ ? State::reachable : routeState(); }

    // I/O thread.
    void readNext(uint64_t generation) {
        // The message content is never parsed: any datagram triggers a full re-evaluation. The
        // weak pointer lets the monitor be destroyed while a read is pending.
        watch_->stream.async_read_some(asio::buffer(watch_->buffer), [watch = watch_, weak = weak_from_this(), generation](
                                                                         const asio::error_code& error, std::size_t) {
            (void)watch;  // keeps the stream and buffer alive while reading
            auto self = weak.lock();
            if (!self || error || self->generation_ != generation) return;
            self->changed(generation);
            self->readNext(generation);
        });
    }

    void changed(uint64_t generation) {
        // The kernel is asked outside the lock; the result is then dropped if monitoring stopped
        // or restarted meanwhile.
        const State now = evaluate();
        bool becameReachable = false;
        bool becameUnavailable = false;
        {
            std::lock_guard lock(mutex_);
            if (!monitoring_ || generation_ != generation) return;
            const bool wasUnavailable = state_ == State::unavailable;
            // Only crossing the unavailable boundary calls back: unavailable to unknown calls
            // onReachable, while reachable to unknown calls nothing.
            becameUnavailable = !wasUnavailable && now == State::unavailable;
            becameReachable = wasUnavailable && now != State::unavailable;
            state_ = now;
        }
        if (!becameReachable && !becameUnavailable) return;
        // The task holds only a weak pointer, so no callback runs for a monitor already destroyed.
        queue_->async([weak = weak_from_this(), becameReachable] {
            auto self = weak.lock();
            if (!self) return;
            const auto& callback = becameReachable ? self->onReachable : self->onUnreachable;
            if (callback) callback();
        });
    }

    const bool loopback_;
    std::shared_ptr<DispatchQueue> queue_;
    mutable std::mutex mutex_;
    bool monitoring_ = false;
    State state_ = State::unknown;
    // Atomic because the I/O thread compares it without taking the mutex.
    std::atomic<uint64_t> generation_{0};

    // Lives as long as a read on it is pending.
    struct Watch {
        asio::posix::stream_descriptor stream{detail::ioContext()};
        std::array<char, 8192> buffer{};
    };
    std::shared_ptr<Watch> watch_;
};

}  // namespace

std::shared_ptr<ReachabilityMonitor> makeReachabilityMonitor(const std::string& host,
                                                             std::shared_ptr<DispatchQueue> queue) {
    if (host.empty()) throw ConnectionError::ioFailed("No host to watch");
    return std::make_shared<NetlinkReachability>(host, std::move(queue));
}

}  // namespace tessaly
