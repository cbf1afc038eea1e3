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
// Test code is the tests ("name_test.cpp") and the test support in a
// `testing/` folder of the layer it serves. It tests a whole component: it
// may include anything of its component and below it, and the sandbox host
// it runs against. Every other file is production code, and production code
// never includes test support. `tools/`, `bench/` and `fuzz/` drive
// whatever they serve and are free; the benchmarks and the fuzz targets,
// which are not shipped, may use test support too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace layercheck {

// One include that runs upward, or that brings test support into
// production code.
struct Violation {
    std::string file;      // relative to the tree's top, with "/"
    int line = 0;
    std::string included;  // the include's text
    std::string from;      // the including file's layer
    std::string to;        // the included file's layer
    bool test_support = false;  // a production file including test support
};

// The layer a tree-relative path belongs to ("library/engine"), or "" for a
// path outside every layer.
std::string_view LayerOf(std::string_view path);

// True when a file of layer `from` may include one of layer `to`; `test`
// when the including file is a test or test support file.
bool MayInclude(std::string_view from, std::string_view to, bool test);

// True for test sources ("Convert_test.cpp") and for the files of a
// `testing/` folder (and of test data): test code.
bool IsTestFile(std::string_view path);

// True for the files of a `testing/` folder: test support.
bool IsTestSupport(std::string_view path);

// Every upward include of the source files under `top`'s layered folders,
// and every include of test support by a production file, in path and
// line order.
std::vector<Violation> CheckTree(const std::filesystem::path& top);

// "library/framework/Bad.h:3: includes \"library/session/Company.h\":
// library/framework may not include library/session", or for test
// support "exporter/grid/Bad.cpp:3: includes \"...testing/X.h\": a
// production file of exporter/grid may not include test support"
std::string Describe(const Violation& violation);

}  // namespace layercheck
