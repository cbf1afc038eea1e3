// layercheck [TOP]: lists every include of the tree that runs upward or
// brings test support into production code, and exits 1 when there is one
// (TOP defaults to the current folder).
// layercheck --codes [TOP]: lists every line of the library, the exporter,
// the Web Connector and the sandbox host that compares or sets an object,
// item, account, list or transaction type, a report, a report field or a
// QuickBooks status as a raw number, or names a catalogue code or a status
// again in a constant of its own, and exits 1 when there is one.
#include <iostream>
#include <string_view>

#include "tools/layercheck/Layers.h"
#include "tools/layercheck/RawCodes.h"

namespace {

int CheckIncludes(const std::filesystem::path& top) {
    const auto violations = layercheck::CheckTree(top);
    for (const auto& violation : violations) std::cerr << layercheck::Describe(violation) << '\n';
    if (!violations.empty()) {
        std::cerr << "layercheck: " << violations.size()
                  << " include(s) run upward or bring test support into production code\n";
        return 1;
    }
    return 0;
}

int CheckCodes(const std::filesystem::path& top) {
    const auto found = layercheck::CheckRawCodes(top);
    for (const auto& line : found) std::cerr << layercheck::Describe(line) << '\n';
    if (!found.empty()) {
        std::cerr << "layercheck: " << found.size()
                  << " line(s) use a code's raw number or name a catalogue code or a status again\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool codes = argc > 1 && std::string_view(argv[1]) == "--codes";
    if (codes) ++first;
    const std::filesystem::path top = argc > first ? argv[first] : ".";
    if (!std::filesystem::is_directory(top / "library")) {
        std::cerr << "layercheck: " << top << " is not the top of the tree (no library/ folder)\n";
        return 2;
    }
    return codes ? CheckCodes(top) : CheckIncludes(top);
}
