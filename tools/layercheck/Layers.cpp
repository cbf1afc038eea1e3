// The layer table and the include scan.
#include "tools/layercheck/Layers.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>

namespace layercheck {
namespace {

// The components, each over the ones before it; the sandbox host and the
// Web Connector processor stand beside the library and the exporter, and
// the free folders over all.
enum class Component { kPlatform, kLibrary, kExporter, kSandbox, kWebConnector, kFree };

struct Layer {
    std::string_view folder;
    Component component;
    int rank;  // order within the platform-library-exporter chain
    // The program's entry point registers the sandbox host and the Web
    // Connector processor as its request processors; no other code
    // reaches them.
    bool registers_sandbox = false;
    // The benchmarks and the fuzz targets drive the tree as the tests do
    // and may use their support.
    bool uses_test_support = false;
};

// Bottom to top. The longest folder that holds a path names its layer, so a
// new folder under library/ ranks with the framework until it gets a row.
constexpr std::array kLayers{
    Layer{"platform", Component::kPlatform, 0},
    Layer{"library", Component::kLibrary, 10},
    Layer{"library/framework", Component::kLibrary, 10},
    Layer{"library/qbxml", Component::kLibrary, 11},
    Layer{"library/engine", Component::kLibrary, 12},
    Layer{"library/records", Component::kLibrary, 13},
    Layer{"library/lists", Component::kLibrary, 14},
    Layer{"library/names", Component::kLibrary, 15},
    Layer{"library/items", Component::kLibrary, 16},
    Layer{"library/sales", Component::kLibrary, 17},
    Layer{"library/purchases", Component::kLibrary, 18},
    Layer{"library/ledger", Component::kLibrary, 19},
    Layer{"library/reports", Component::kLibrary, 20},
    Layer{"library/mirror", Component::kLibrary, 21},
    Layer{"library/session", Component::kLibrary, 22},
    // The exporter's core: one layer of folders by concern, beside the
    // layouts. A new folder under exporter/ ranks with the core until it
    // gets a row (exporter/testing/: the support the core's tests share).
    Layer{"exporter", Component::kExporter, 30},
    Layer{"exporter/options", Component::kExporter, 30},
    Layer{"exporter/settings", Component::kExporter, 30},
    Layer{"exporter/grid", Component::kExporter, 30},
    Layer{"exporter/output", Component::kExporter, 30},
    Layer{"exporter/filters", Component::kExporter, 30},
    Layer{"exporter/lookups", Component::kExporter, 30},
    Layer{"exporter/text", Component::kExporter, 30},
    Layer{"exporter/userinterface", Component::kExporter, 30},
    Layer{"exporter/layouts", Component::kExporter, 30},
    Layer{"exporter/readers", Component::kExporter, 31},
    Layer{"exporter/program", Component::kExporter, 32},
    Layer{"exporter/ui", Component::kExporter, 33, true},
    Layer{"sandbox", Component::kSandbox, 0},
    Layer{"webconnector", Component::kWebConnector, 0},
    Layer{"tools", Component::kFree, 0},
    Layer{"bench", Component::kFree, 0, false, true},
    Layer{"fuzz", Component::kFree, 0, false, true},
};

constexpr std::array<std::string_view, 8> kTopFolders{"platform", "library", "exporter",     "sandbox",
                                                      "tools",    "bench",   "webconnector", "fuzz"};

const Layer* Find(std::string_view path) {
    const Layer* best = nullptr;
    for (const Layer& layer : kLayers) {
        const bool holds = path.starts_with(layer.folder) &&
                           (path.size() == layer.folder.size() || path[layer.folder.size()] == '/');
        if (holds && (best == nullptr || layer.folder.size() > best->folder.size())) best = &layer;
    }
    return best;
}

// The highest rank of a component: where its tests stand.
int TopRank(Component component) {
    int top = 0;
    for (const Layer& layer : kLayers) {
        if (layer.component == component) top = std::max(top, layer.rank);
    }
    return top;
}

bool InChain(Component component) {
    return component == Component::kPlatform || component == Component::kLibrary ||
           component == Component::kExporter;
}

bool MayIncludeLayer(const Layer& from, const Layer& to, bool test) {
    if (from.component == Component::kFree) return true;
    if (to.component == Component::kFree) return false;
    if (from.component == Component::kSandbox) {
        return to.component == Component::kSandbox || to.component == Component::kPlatform;
    }
    // The Web Connector's tests and stand-in forward QBWC's requests to the
    // sandbox host.
    if (from.component == Component::kWebConnector) {
        return to.component == Component::kWebConnector || to.component == Component::kPlatform ||
               (test && to.component == Component::kSandbox);
    }
    if (to.component == Component::kSandbox || to.component == Component::kWebConnector) {
        return from.registers_sandbox || (test && from.component != Component::kPlatform);
    }
    if (!InChain(to.component)) return false;
    const int reach = test ? TopRank(from.component) : from.rank;
    return to.rank <= reach;
}

// The text of a quoted include on `line`, or "" when the line holds none.
std::string_view QuotedInclude(std::string_view line) {
    auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skipBlanks();
    if (!line.starts_with('#')) return {};
    line.remove_prefix(1);
    skipBlanks();
    if (!line.starts_with("include")) return {};
    line.remove_prefix(7);
    skipBlanks();
    if (!line.starts_with('"')) return {};
    line.remove_prefix(1);
    const std::size_t end = line.find('"');
    return end == std::string_view::npos ? std::string_view{} : line.substr(0, end);
}

bool IsSource(const std::filesystem::path& path) {
    static constexpr std::array<std::string_view, 6> kExtensions{".h", ".hpp", ".cpp", ".cc", ".def", ".inc"};
    const std::string extension = path.extension().string();
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

// The tree-relative path an include names: from the top as the build's
// include path reads it, else beside the including file.
std::string Resolve(const std::filesystem::path& top, const std::string& file, std::string_view included) {
    const std::filesystem::path fromTop(included);
    if (std::filesystem::exists(top / fromTop)) return fromTop.lexically_normal().generic_string();
    const std::filesystem::path beside = (std::filesystem::path(file).parent_path() / included).lexically_normal();
    if (std::filesystem::exists(top / beside)) return beside.generic_string();
    return fromTop.lexically_normal().generic_string();
}

}  // namespace

std::string_view LayerOf(std::string_view path) {
    const Layer* layer = Find(path);
    return layer == nullptr ? std::string_view{} : layer->folder;
}

bool MayInclude(std::string_view from, std::string_view to, bool test) {
    const Layer* includer = Find(from);
    const Layer* included = Find(to);
    if (includer == nullptr || included == nullptr) return true;
    return MayIncludeLayer(*includer, *included, test);
}

bool IsTestSupport(std::string_view path) {
    return path.starts_with("testing/") || path.find("/testing/") != std::string_view::npos;
}

bool IsTestFile(std::string_view path) {
    if (IsTestSupport(path) || path.find("/testdata/") != std::string_view::npos) return true;
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.rfind('.'));
    return name.ends_with("_test");
}

std::vector<Violation> CheckTree(const std::filesystem::path& top) {
    std::vector<std::string> files;
    for (std::string_view folder : kTopFolders) {
        const std::filesystem::path root = top / folder;
        if (!std::filesystem::is_directory(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && IsSource(entry.path())) {
                files.push_back(entry.path().lexically_relative(top).generic_string());
            }
        }
    }
    std::sort(files.begin(), files.end());

    std::vector<Violation> violations;
    for (const std::string& file : files) {
        const Layer* from = Find(file);
        if (from == nullptr) continue;
        const bool test = IsTestFile(file);
        const bool production = !test && !from->uses_test_support;
        std::ifstream in(top / file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string_view included = QuotedInclude(line);
            if (included.empty()) continue;
            const std::string target = Resolve(top, file, included);
            const Layer* to = Find(target);
            if (production && IsTestSupport(target)) {
                violations.push_back({file, number, std::string(included), std::string(from->folder),
                                      std::string(to == nullptr ? std::string_view{} : to->folder), true});
                continue;
            }
            if (to == nullptr || MayIncludeLayer(*from, *to, test)) continue;
            violations.push_back({file, number, std::string(included), std::string(from->folder),
                                  std::string(to->folder)});
        }
    }
    return violations;
}

std::string Describe(const Violation& v) {
    const std::string where = v.file + ":" + std::to_string(v.line) + ": includes \"" + v.included + "\": ";
    if (v.test_support) return where + "a production file of " + v.from + " may not include test support";
    return where + v.from + " may not include " + v.to;
}

}  // namespace layercheck
