// Test support for the report-area classes: the error a call must raise
// (the raised error itself is RaisedError.h's), a fixed clock, and the
// inside of a subscription message set. The scripted QuickBooks and the
// response builders are the list tests' own (ListsTestSupport.h).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "library/lists/testing/ListsTestSupport.h"
#include "platform/clock/Clock.h"
#include "platform/error/Error.h"
#include "platform/error/testing/RaisedError.h"

namespace quadrel::testing {

// Expects `call` to raise exactly `number` from `source` with `description`
// (an empty description or source is not compared).
inline void ExpectRaises(const std::function<void()>& call, std::uint32_t number, std::string_view source = {},
                         std::string_view description = {}) {
    const Error e = RaisedBy(call);
    EXPECT_EQ(e.Number(), number) << e.Description();
    if (!source.empty()) {
        EXPECT_EQ(e.Source(), source);
    }
    if (!description.empty()) {
        EXPECT_EQ(e.Description(), description);
    }
}

// The clock stands at the given time while the object lives.
class FixedClock {
public:
    FixedClock(int year, int month, int day, int hour = 9, int minute = 30) {
        platform::SetClockForTesting([=] { return platform::CivilTime{year, month, day, hour, minute, 0}; });
    }
    ~FixedClock() { platform::SetClockForTesting(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// What stands inside the subscription message set of a request.
inline std::string SubscriptionBody(const std::string& request) {
    const std::string open = "<QBXMLSubscriptionMsgsRq>";
    const auto from = request.find(open);
    const auto to = request.rfind("</QBXMLSubscriptionMsgsRq>");
    if (from == std::string::npos || to == std::string::npos) return request;
    return request.substr(from + open.size(), to - from - open.size());
}

// A whole subscription response whose message set holds `responses`.
inline std::string SubscriptionResponse(std::string_view responses) {
    return std::string("<?xml version=\"1.0\" ?><QBXML><QBXMLSubscriptionMsgsRs>") + std::string(responses) +
           "</QBXMLSubscriptionMsgsRs></QBXML>";
}

}  // namespace quadrel::testing
