#pragma once

// Tables of starting values: each row names one property of a new object and
// checks it; a failure names the type and the property.
//
//   expectRows<Conversation>("Conversation", conversation,
//                            {{"sendAck", [](const auto& c) { EXPECT_TRUE(c.sendAck); }}});

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvia::testing {

template <class T>
struct InitialValueRow {
    const char* property;
    std::function<void(const T&)> expect;
};

template <class T>
void expectRows(const char* type, const T& object, const std::vector<InitialValueRow<T>>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(type) + "." + row.property);
        row.expect(object);
    }
}

}  // namespace orvia::testing
