// fuzz_replay: the fuzz targets run over stored inputs, built with the
// normal compiler, so that the test suite replays every input that once
// found a fault.
//
//   fuzz_replay TARGET PATH...   each file, or each file of a folder in name order
//                                (a folder that does not exist holds none)
//   fuzz_replay --empty          every target once on the empty input
//   fuzz_replay --list           the targets' names
//
// An input that makes a target fail stops the run (a failed property
// aborts; an exception the target does not expect terminates), naming the
// input first on standard error.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"

namespace quadrel::fuzz {
namespace {

std::map<std::string, TargetFunction, std::less<>>& Targets() {
    static std::map<std::string, TargetFunction, std::less<>> targets;
    return targets;
}

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
        std::sort(inputs.begin(), inputs.end());
    } else if (std::filesystem::is_regular_file(path)) {
        inputs.push_back(path);
    }
    return inputs;
}

int Replay(TargetFunction target, const std::vector<std::string>& paths) {
    std::size_t replayed = 0;
    for (const std::string& path : paths) {
        for (const auto& input : InputsOf(path)) {
            std::ifstream in(input, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "fuzz_replay: %s\n", input.c_str());
            target(bytes);
            ++replayed;
        }
    }
    std::fprintf(stderr, "fuzz_replay: %zu inputs passed\n", replayed);
    return 0;
}

}  // namespace

bool RegisterTarget(std::string_view name, TargetFunction function) {
    Targets().emplace(std::string(name), function);
    return true;
}

}  // namespace quadrel::fuzz

int main(int argc, char** argv) {
    using namespace quadrel::fuzz;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--list") {
        for (const auto& [name, target] : Targets()) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (args.size() == 1 && args[0] == "--empty") {
        for (const auto& [name, target] : Targets()) {
            std::fprintf(stderr, "fuzz_replay: %s on the empty input\n", name.c_str());
            target({});
        }
        return 0;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: fuzz_replay TARGET PATH... | --empty | --list\n");
        return 2;
    }
    const auto found = Targets().find(args[0]);
    if (found == Targets().end()) {
        std::fprintf(stderr, "fuzz_replay: no target named %s\n", args[0].c_str());
        return 2;
    }
    return Replay(found->second, {args.begin() + 1, args.end()});
}
