// What the fuzz targets share: cutting an input into parts, the tree's own
// files (the sample company, fixtures) and a home folder of their own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quadrel::fuzz {

// The input cut at its NUL bytes into at most `max_parts` parts (the last
// part keeps any further NUL bytes). An input without a NUL is one part.
// Targets that feed several texts (the host, company and preferences
// answers; the arguments of a command line) take them so.
std::vector<std::string_view> SplitParts(std::string_view input, std::size_t max_parts);

// A file of the source tree, read whole ("samples/sample-company.xml");
// stops the run when it cannot be read.
std::string SourceFile(const std::filesystem::path& relative);
std::filesystem::path SourcePath(const std::filesystem::path& relative);

// Points HOME, the XDG folders and QuickBooks' settings file at a temporary
// folder for the rest of the run (first call), so that nothing a target
// does lands in the real home folder.
void UseTemporaryHome();

}  // namespace quadrel::fuzz
