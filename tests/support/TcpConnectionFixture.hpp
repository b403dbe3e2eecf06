#pragma once

// A fixture for tests of one TCP connection (KISS over TCP, AGW, APRS-IS)
// against a loopback peer: the main queue runs on a loop the test drains,
// and the connection is stopped, its control queue let finish what it holds,
// and released before the loop is drained a last time.
//
//   class MyTest : public orvia::testing::TcpConnectionFixture<tessaly::AGWConnection> {};
//   TEST_F(MyTest, ...) {
//       connection = std::make_shared<tessaly::AGWConnection>("id", "name");
//       ...
//       loop->runUntil([&] { return connection->receiveEnabled().get(); });
//   }
//
// VirtualTimeConnectionFixture does the same on virtual time: while the test
// runs the default clock is a VirtualClock, which also drives the main
// queue, so time-outs, retries and delayed work wait for clock->advance().
// Make the connection inside the test: its control queue takes the clock
// that is the default when it is made.

#include "tessaly/platform/Clock.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/Executor.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace orvia::testing {

template <class C, class Base = ::testing::Test>
class TcpConnectionFixture : public Base {
protected:
    void TearDown() override {
        closeConnection();
        loop->drain();
    }

    // Stops the connection (a failure to stop does not matter here), lets
    // its control queue finish and releases it.
    void closeConnection() {
        if (!connection) return;
        try {
            connection->stop();
        } catch (...) {
        }
        connection->controlQueue()->sync([] {});
        connection.reset();
    }

    std::shared_ptr<tessaly::RunLoop> loop = tessaly::RunLoop::create();
    tessaly::ScopedMainQueue main{std::make_shared<tessaly::DispatchQueue>("main", loop)};
    std::shared_ptr<C> connection;
};

template <class C, class Base = ::testing::Test>
class VirtualTimeConnectionFixture : public TcpConnectionFixture<C, Base> {
protected:
    void SetUp() override { previousClock = tessaly::setDefaultClock(clock); }
    void TearDown() override {
        TcpConnectionFixture<C, Base>::TearDown();
        if (previousClock) tessaly::setDefaultClock(previousClock);
    }

    std::shared_ptr<tessaly::VirtualClock> clock = std::make_shared<tessaly::VirtualClock>();
    std::shared_ptr<tessaly::Clock> previousClock;

private:
    // Replaces the real-time main queue for the life of the test.
    tessaly::ScopedMainQueue virtualMain_{std::make_shared<tessaly::DispatchQueue>("main", this->loop, clock)};
};

}  // namespace orvia::testing
