#pragma once

// A fixture for tests of a connection with a control queue (TcpSocketConnection
// and its kind) on virtual time: while the test runs, the default clock is a
// VirtualClock and the main queue a run loop the test drains itself. The
// connection under test is stopped and its control queue emptied before the
// clock goes back.
//
//   class MyTest : public orvia::testing::VirtualTimeConnectionTest<APRSISConnection> {};
//   TEST_F(MyTest, ...) { connection = std::make_shared<APRSISConnection>(...); clock->advance(5s); }

#include "tessaly/platform/Clock.hpp"
#include "tessaly/platform/DispatchQueue.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace orvia::testing {

template <class ConnectionType, class Base = ::testing::Test>
class VirtualTimeConnectionTest : public Base {
protected:
    void SetUp() override { previousClock = tessaly::setDefaultClock(clock); }
    void TearDown() override {
        closeConnection();
        loop->drain();
        if (previousClock) tessaly::setDefaultClock(previousClock);
    }

    // Stops the connection (a failure to stop does not matter here) and
    // waits for the work it queued.
    void closeConnection() {
        if (!connection) return;
        try {
            connection->stop();
        } catch (...) {
        }
        connection->controlQueue()->sync([] {});
        connection.reset();
    }

    std::shared_ptr<tessaly::VirtualClock> clock = std::make_shared<tessaly::VirtualClock>();
    std::shared_ptr<tessaly::Clock> previousClock;
    std::shared_ptr<tessaly::RunLoop> loop = tessaly::RunLoop::create();
    tessaly::ScopedMainQueue main{std::make_shared<tessaly::DispatchQueue>("main", loop, clock)};
    std::shared_ptr<ConnectionType> connection;
};

}  // namespace orvia::testing
