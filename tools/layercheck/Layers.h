// The tree's layers and the check that every include runs downward.
//
// Each source folder belongs to a layer; a file may include files of its
// own layer and of the layers below it, never of one above. The library's
// layers run from the framework (values, errors, catalogues, the per-thread
// session state) through the request builder, the engines, the shared
// records and the classes up to the session layer (company root, global
// object, connection); the exporter's core sits above the whole library,
// its readers, program and windows above that. The sandbox host stands
// beside the library, over the platform only.
//
// Tests and their support files test a whole component: they may include
// anything of their component and below it, and the sandbox host they run
// against. `tools/`, `bench/` and `fuzz/` drive whatever they serve and are
// free.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace layercheck {

// One include that runs upward.
struct Violation {
    std::string file;      // relative to the tree's top, with "/"
    int line = 0;
    std::string included;  // the include's text
    std::string from;      // the including file's layer
    std::string to;        // the included file's layer
};

// The layer a tree-relative path belongs to ("library/engine"), or "" for a
// path outside every layer.
std::string_view LayerOf(std::string_view path);

// True when a file of layer `from` may include one of layer `to`; `test`
// when the including file is a test or test support file.
bool MayInclude(std::string_view from, std::string_view to, bool test);

// True for test sources and test support files ("Convert_test.cpp",
// "SessionTestSupport.h", "sandbox_test_support.cpp").
bool IsTestFile(std::string_view path);

// Every upward include of the source files under `top`'s layered folders,
// in path and line order.
std::vector<Violation> CheckTree(const std::filesystem::path& top);

// "library/framework/Bad.h:3: includes \"library/session/Company.h\":
// library/framework may not include library/session"
std::string Describe(const Violation& violation);

}  // namespace layercheck
