// The error a call raises, for the tests: the one helper every test
// folder catches a raised quadrel::Error with.
#pragma once

#include <gtest/gtest.h>

#include "platform/error/Error.h"

namespace quadrel::testing {

// The error `call` raises; fails the test when it raises none.
template <class F>
Error RaisedBy(F&& call) {
    try {
        call();
    } catch (const Error& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return Error(0, "", "");
}

}  // namespace quadrel::testing
