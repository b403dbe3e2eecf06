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

#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/Executor.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace orvia::testing {

template <class C>
class TcpConnectionFixture : public ::testing::Test {
protected:
    void TearDown() override {
        if (connection) {
            try {
                connection->stop();
            } catch (...) {
            }
            connection->controlQueue()->sync([] {});
            connection.reset();
        }
        loop->drain();
    }

    std::shared_ptr<tessaly::RunLoop> loop = tessaly::RunLoop::create();
    tessaly::ScopedMainQueue main{std::make_shared<tessaly::DispatchQueue>("main", loop)};
    std::shared_ptr<C> connection;
};

}  // namespace orvia::testing
