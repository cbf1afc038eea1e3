// The raw type-code rule over library/'s sources, line by line.
#include "tools/layercheck/RawCodes.h"

#include <algorithm>
#include <fstream>
#include <regex>

#include "tools/layercheck/Layers.h"

namespace layercheck {
namespace {

// A name that holds a type code: the record fields, parameters and locals,
// and the getters of the interfaces.
constexpr const char* kTypeName =
    R"((?:\b(?:owner|object|item|account|txn)_type\w*|\btype\b|\b(?:Resolved)?(?:Item|Object|Account|Txn)Type\(\)))";
constexpr const char* kNumber = R"((?:[1-9][0-9]*)\b)";

const std::regex& Compared() {
    static const std::regex pattern(std::string(kTypeName) + R"(\s*(?:==|!=|<=|>=|<|>)\s*)" + kNumber + "|" +
                                    R"(\b[1-9][0-9]*\s*(?:==|!=|<=|>=|<|>)\s*)" + kTypeName);
    return pattern;
}

// A set of types written as numbers: CheckOwnerType({36, 38}), In(t, {1, 3}).
const std::regex& Listed() {
    static const std::regex pattern(R"(\b(?:CheckOwnerType|In)\((?:\s*\w+\s*,)?\s*\{\s*[1-9])");
    return pattern;
}

const std::regex& Assigned() {
    static const std::regex pattern(R"(\.(?:owner|object|item)_type\s*=\s*)" + std::string(kNumber));
    return pattern;
}

const std::regex& TypeSwitch() {
    static const std::regex pattern(std::string(R"(\bswitch\s*\(.*)") + kTypeName);
    return pattern;
}

const std::regex& NumberedCase() {
    static const std::regex pattern(R"(\bcase\s+[1-9][0-9]*\s*:)");
    return pattern;
}

bool IsSource(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".h";
}

// The tables the codes are named in.
bool IsCodeTable(std::string_view path) {
    return path == "library/framework/CatalogueCodes.h" || path.ends_with(".def");
}

std::string Trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

bool HasRawTypeCode(std::string_view line, bool in_type_switch) {
    const std::string text(line.substr(0, line.find("//")));
    if (std::regex_search(text, Compared()) || std::regex_search(text, Listed()) ||
        std::regex_search(text, Assigned())) {
        return true;
    }
    return in_type_switch && std::regex_search(text, NumberedCase());
}

std::vector<RawCode> CheckRawCodes(const std::filesystem::path& top) {
    std::vector<RawCode> found;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top / "library")) {
        if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string relative = std::filesystem::relative(path, top).generic_string();
        if (IsTestFile(relative) || IsCodeTable(relative)) continue;
        std::ifstream in(path);
        std::string line;
        int number = 0;
        // The depth of braces where a switch over a type began; -1 outside one.
        int depth = 0;
        int switch_depth = -1;
        while (std::getline(in, line)) {
            ++number;
            if (std::regex_search(line, TypeSwitch())) switch_depth = depth;
            if (HasRawTypeCode(line, switch_depth >= 0)) found.push_back({relative, number, Trimmed(line)});
            for (const char c : line) {
                if (c == '{') ++depth;
                if (c == '}' && --depth <= switch_depth) switch_depth = -1;
            }
        }
    }
    return found;
}

std::string Describe(const RawCode& found) {
    return found.file + ":" + std::to_string(found.line) +
           ": compares or sets a type as a raw number (name it from CatalogueCodes.h): " + found.text;
}

}  // namespace layercheck
