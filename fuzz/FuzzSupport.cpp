// The pieces the fuzz targets share.
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fuzz/FuzzTarget.h"
#include "platform/folders/testing/TestHome.h"

#ifndef QUADREL_SOURCE_DIR
#error "the fuzz targets are built with QUADREL_SOURCE_DIR, the top of the source tree"
#endif

namespace quadrel::fuzz {

// Gives the fuzz targets a property check that aborts the process, a splitter whose parts are
// views into the caller's bytes, whole-file reads from the source tree that stop the run through
// the same check, and a home folder set up once per process.
void Require(bool holds, std::string_view what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: property failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

std::vector<std::string_view> SplitParts(std::string_view input, std::size_t max_parts) {
    std::vector<std::string_view> parts;
    // Stops one part short of the limit, which the push after the loop fills: with max_parts 3,
    // "a\0b\0c\0d" gives "a", "b" and "c\0d". A limit of 0 still gives one part.
    while (parts.size() + 1 < max_parts) {
        const std::size_t nul = input.find('\0');
        if (nul == std::string_view::npos) break;
        parts.push_back(input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    parts.push_back(input);
    return parts;
}

std::filesystem::path SourcePath(const std::filesystem::path& relative) {
    return std::filesystem::path(QUADREL_SOURCE_DIR) / relative;
}

std::string SourceFile(const std::filesystem::path& relative) {
    std::ifstream in(SourcePath(relative), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Require(in.good() || in.eof(), "the source tree's file " + SourcePath(relative).string() + " can be read");
    Require(!text.empty(), "the source tree's file " + SourcePath(relative).string() + " is not empty");
    return text;
}

void UseTemporaryHome() {
    static const platform::TestHome home;
}

}  // namespace quadrel::fuzz
