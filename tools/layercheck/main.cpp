// layercheck [TOP]: lists every include of the tree that runs upward or
// brings test support into production code, and exits 1 when there is one
// (TOP defaults to the current folder).
#include <iostream>

#include "tools/layercheck/Layers.h"

int main(int argc, char** argv) {
    const std::filesystem::path top = argc > 1 ? argv[1] : ".";
    if (!std::filesystem::is_directory(top / "library")) {
        std::cerr << "layercheck: " << top << " is not the top of the tree (no library/ folder)\n";
        return 2;
    }
    const auto violations = layercheck::CheckTree(top);
    for (const auto& violation : violations) std::cerr << layercheck::Describe(violation) << '\n';
    if (!violations.empty()) {
        std::cerr << "layercheck: " << violations.size()
                  << " include(s) run upward or bring test support into production code\n";
        return 1;
    }
    return 0;
}
