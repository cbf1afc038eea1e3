// How a fuzz target is written, once for both of its builds.
//
//   QUADREL_FUZZ_TARGET(mapfile) {
//       ... feed `input` (a std::string_view of arbitrary bytes) to a parser ...
//   }
//
// In the fuzz build (scripts/fuzz: clang, -fsanitize=fuzzer) the body
// becomes the libFuzzer entry point of the target's own executable. In the
// ordinary build it is registered by name with the replay driver
// (ReplayMain.cpp), which the test suite runs over the target's regression
// inputs with the normal compiler.
//
// A body catches quadrel::Error where the code under test documents raising
// it, and nothing else: any other exception escaping, a failed Require and
// every sanitizer report are findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quadrel::fuzz {

using TargetFunction = void (*)(std::string_view input);

// Files a target with the replay driver; returns true.
bool RegisterTarget(std::string_view name, TargetFunction function);

// Stops the run with `what` when a property of the code under test fails:
// a crash for the fuzzer, a failed test for the replay.
void Require(bool holds, std::string_view what);

}  // namespace quadrel::fuzz

// QUADREL_REPLAY_TARGET(name) is a target of the replay driver alone: the
// fuzz build leaves its source out.

#ifdef QUADREL_LIBFUZZER
#define QUADREL_FUZZ_TARGET(name)                                                          \
    static void QuadrelFuzz_##name(std::string_view input);                                \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {    \
        QuadrelFuzz_##name(std::string_view(reinterpret_cast<const char*>(data), size));   \
        return 0;                                                                          \
    }                                                                                      \
    static void QuadrelFuzz_##name(std::string_view input)
#else
#define QUADREL_FUZZ_TARGET(name)                                                          \
    static void QuadrelFuzz_##name(std::string_view input);                                \
    [[maybe_unused]] static const bool kQuadrelFuzzRegistered_##name =                     \
        ::quadrel::fuzz::RegisterTarget(#name, &QuadrelFuzz_##name);                       \
    static void QuadrelFuzz_##name(std::string_view input)
#define QUADREL_REPLAY_TARGET(name) QUADREL_FUZZ_TARGET(name)
#endif
