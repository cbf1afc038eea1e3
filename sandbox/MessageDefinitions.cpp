// Reading Intuit's ops files into message definitions, and the process's
// cache of them.
#include "sandbox/MessageDefinitions.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "platform/error/Error.h"
#include "platform/folders/SpecialFolders.h"
#include "platform/text/Blank.h"
#include "platform/text/TextLines.h"

namespace qbsandbox {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSource = "qbsandbox";
constexpr std::uint32_t kUnreadable = quadrel::platform_errors::kPathFileAccess;

// Splits at `separator`, trimming each part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(platform::TrimXmlSpace(text.substr(0, at)));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// "v4.0" gives 4.0; nothing else is a version mark.
std::optional<double> VersionMark(std::string_view part) {
    if (part.size() < 4 || part[0] != 'v' || part[1] < '0' || part[1] > '9') return std::nullopt;
    const std::string text(part.substr(1));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return *end == '\0' ? std::optional<double>(value) : std::nullopt;
}

constexpr std::pair<std::string_view, ValueType> kTypeNames[] = {
    {"STRTYPE", ValueType::Text},        {"IDTYPE", ValueType::Id},
    {"GUIDTYPE", ValueType::Guid},       {"AMTTYPE", ValueType::Amount},
    {"PRICETYPE", ValueType::Price},     {"PERCENTTYPE", ValueType::Percent},
    {"QUANTYPE", ValueType::Quantity},   {"INTTYPE", ValueType::Integer},
    {"FLOATTYPE", ValueType::Float},     {"DATETYPE", ValueType::Date},
    {"DATETIMETYPE", ValueType::DateTime}, {"TIMEINTERVALTYPE", ValueType::TimeInterval},
    {"BOOLTYPE", ValueType::Boolean},    {"ENUMTYPE", ValueType::Enumeration},
};

ValueType TypeOfSample(std::string_view sample) {
    if (sample.empty()) return ValueType::Empty;
    for (const auto& [name, type] : kTypeNames) {
        if (name == sample) return type;
    }
    return ValueType::Text;
}

// A content model while it is read: an element occurrence, a sequence, or
// a choice whose items are its branches (each a sequence).
struct Particle {
    enum class Kind { Element, Sequence, Choice };
    Kind kind = Kind::Sequence;
    const ElementDefinition* element = nullptr;
    bool optional = false;
    bool repeated = false;
    std::vector<Particle> items;
};

}  // namespace

// Builds the position automaton (Glushkov's construction) of a content
// model: the positions are its element occurrences; a state's transitions
// go to the positions that may follow it.
class ContentBuilder {
public:
    static ContentModel Build(const Particle& root) {
        ContentBuilder builder;
        const Sets sets = builder.Visit(root);
        ContentModel model;
        model.positions_ = std::move(builder.positions_);
        model.ranks_ = std::move(builder.ranks_);
        const std::size_t states = model.positions_.size() + 1;
        model.accepting_.assign(states, false);
        model.accepting_[0] = sets.nullable;
        for (std::uint32_t last : sets.last) model.accepting_[last + 1] = true;
        model.starts_.reserve(states + 1);
        const auto add = [&model](std::vector<std::uint32_t> targets) {
            std::sort(targets.begin(), targets.end());
            targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
            model.starts_.push_back(static_cast<std::uint32_t>(model.transitions_.size()));
            for (std::uint32_t target : targets) model.transitions_.push_back({model.positions_[target]->name, target});
        };
        add(sets.first);
        for (std::vector<std::uint32_t>& follow : builder.follow_) add(std::move(follow));
        model.starts_.push_back(static_cast<std::uint32_t>(model.transitions_.size()));
        return model;
    }

private:
    struct Sets {
        bool nullable = true;
        std::vector<std::uint32_t> first, last;
    };

    static void Append(std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& from) {
        to.insert(to.end(), from.begin(), from.end());
    }

    Sets Visit(const Particle& particle) {
        switch (particle.kind) {
            case Particle::Kind::Element: {
                const auto position = static_cast<std::uint32_t>(positions_.size());
                positions_.push_back(particle.element);
                ranks_.push_back(rank_++);
                follow_.emplace_back();
                if (particle.repeated) follow_.back().push_back(position);
                return {particle.optional, {position}, {position}};
            }
            case Particle::Kind::Sequence: {
                std::vector<Sets> parts;
                parts.reserve(particle.items.size());
                for (const Particle& item : particle.items) parts.push_back(Visit(item));
                Sets sets;
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    for (std::size_t j = i + 1; j < parts.size(); ++j) {
                        for (std::uint32_t last : parts[i].last) Append(follow_[last], parts[j].first);
                        if (!parts[j].nullable) break;
                    }
                }
                for (const Sets& part : parts) {
                    Append(sets.first, part.first);
                    if (!part.nullable) break;
                }
                for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
                    Append(sets.last, part->last);
                    if (!part->nullable) break;
                }
                sets.nullable = std::all_of(parts.begin(), parts.end(), [](const Sets& part) { return part.nullable; });
                return sets;
            }
            case Particle::Kind::Choice: {
                // The branches are ranked side by side.
                const int start = rank_;
                int end = start;
                Sets sets;
                sets.nullable = particle.optional;
                for (const Particle& branch : particle.items) {
                    rank_ = start;
                    Sets part = Visit(branch);
                    end = std::max(end, rank_);
                    sets.nullable = sets.nullable || part.nullable;
                    Append(sets.first, part.first);
                    Append(sets.last, part.last);
                }
                rank_ = end;
                if (particle.repeated) {
                    for (std::uint32_t last : sets.last) Append(follow_[last], sets.first);
                }
                return sets;
            }
        }
        return {};
    }

    std::vector<const ElementDefinition*> positions_;
    std::vector<int> ranks_;
    std::vector<std::vector<std::uint32_t>> follow_;
    int rank_ = 0;
};

int ContentModel::RankOf(std::string_view name) const {
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        if (positions_[i]->name == name) return ranks_[i];
    }
    return -1;
}

const ElementDefinition* ContentModel::ChildNamed(std::string_view name) const {
    for (const ElementDefinition* child : positions_) {
        if (child->name == name) return child;
    }
    return nullptr;
}

// Walks one ops file's sample document into definitions.
class DefinitionReader {
public:
    DefinitionReader(MessageDefinitions& out, std::string_view edition) : out_(out), edition_(edition) {}

    void ReadDocument(pugi::xml_node qbxml) {
        const Particle sets = ReadContent(qbxml, 0, {});
        for (const Particle& set : sets.items) {
            if (set.kind != Particle::Kind::Element) continue;
            const ElementDefinition& definition = *set.element;
            const std::string_view name = definition.name;
            MessageDefinitions::Index* index = name == "QBXMLMsgsRq"               ? &out_.requests_
                                               : name == "QBXMLSubscriptionMsgsRq" ? &out_.subscriptions_
                                                                                   : nullptr;
            for (std::size_t i = 0; i < definition.content.Positions(); ++i) {
                const ElementDefinition& child = definition.content.At(static_cast<std::uint32_t>(i));
                if (index != nullptr) index->emplace(child.name, &child);
                if (name == "QBXMLMsgsRs" || name == "QBXMLSubscriptionMsgsRs") IndexRecords(child);
            }
        }
    }

private:
    struct PendingAttribute {
        bool required = false;
        std::vector<std::string_view> values;
    };

    std::string_view Intern(std::string_view text) { return *out_.texts_.emplace(text).first; }

    // "a, b [DEFAULT], c [PRIVATE]" as the values a, b and c.
    std::vector<std::string_view> Values(std::string_view list) {
        std::vector<std::string_view> values;
        for (std::string_view value : Split(list, ',')) {
            if (const std::size_t mark = value.find('['); mark != std::string_view::npos) {
                value = platform::TrimXmlSpace(value.substr(0, mark));
            }
            if (!value.empty()) values.push_back(Intern(value));
        }
        return values;
    }

    bool ForThisEdition(std::string_view editions) const {
        for (std::string_view edition : Split(editions, '|')) {
            if (edition == edition_) return true;
        }
        return false;
    }

    static bool SameLineSpace(pugi::xml_node node) {
        if (node.type() != pugi::node_pcdata) return false;
        const std::string_view text = node.value();
        return platform::TrimXmlSpace(text).empty() && text.find('\n') == std::string_view::npos;
    }

    static bool HasElements(pugi::xml_node node) {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) return true;
        }
        return false;
    }

    // The comment on the line of an element: after a leaf, or after the
    // start tag of an aggregate (then its first child).
    static pugi::xml_node TrailingComment(pugi::xml_node element, bool aggregate) {
        pugi::xml_node node = aggregate ? element.first_child() : element.next_sibling();
        while (SameLineSpace(node)) node = node.next_sibling();
        return node.type() == pugi::node_comment ? node : pugi::xml_node();
    }

    struct Marks {
        bool optional = false, repeated = false, absent = false;
        std::uint32_t max_length = 0;
        double since = 0;
    };

    // "opt, may rep, max length = 41 for QBD|QBCA|QBUK|QBAU, not in QBOE, v4.0"
    Marks ReadMarks(std::string_view comment) const {
        Marks marks;
        if (comment.empty()) return marks;
        for (std::string_view part : Split(comment, ',')) {
            if (part == "opt") {
                marks.optional = true;
            } else if (part == "may rep" || part.starts_with("rep (")) {
                marks.repeated = true;
            } else if (auto version = VersionMark(part)) {
                marks.since = *version;
            } else if (part.starts_with("not in ")) {
                marks.absent = marks.absent || ForThisEdition(part.substr(7));
            } else if (part.starts_with("not supported by ")) {
                marks.absent = marks.absent || ForThisEdition(part.substr(17));
            } else if (part.starts_with("max length = ")) {
                const std::string_view rest = part.substr(13);
                const std::size_t qualifier = rest.find(" for ");
                if (qualifier == std::string_view::npos || ForThisEdition(rest.substr(qualifier + 5))) {
                    marks.max_length = static_cast<std::uint32_t>(std::strtoul(std::string(rest).c_str(), nullptr, 10));
                }
            } else if (const std::size_t at = part.find(" max = "); at != std::string_view::npos) {
                // The older form: "QBD max = 41, QBOE max = 100".
                if (ForThisEdition(part.substr(0, at))) {
                    marks.max_length = static_cast<std::uint32_t>(std::strtoul(std::string(part.substr(at + 7)).c_str(), nullptr, 10));
                }
            }
        }
        return marks;
    }

    // Reads the children of a sample aggregate into a sequence particle.
    // `skip` is the aggregate's own trailing comment.
    Particle ReadContent(pugi::xml_node parent, double since, pugi::xml_node skip) {
        struct Frame {
            Particle choice;
            double since;
        };
        Particle root;
        std::vector<Frame> open;
        std::map<std::string_view, std::vector<std::string_view>> enumerations;
        std::map<std::string_view, PendingAttribute> attributes;
        const auto target = [&]() -> Particle& { return open.empty() ? root : open.back().choice.items.back(); };
        const auto context = [&] { return open.empty() ? since : open.back().since; };
        pugi::xml_node consumed = skip;

        for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
            if (node.type() == pugi::node_comment) {
                if (node == consumed) continue;
                const std::string_view text = platform::TrimXmlSpace(node.value());
                if (const std::size_t begin = text.find("BEGIN OR"); begin != std::string_view::npos) {
                    Frame frame{Particle{}, context()};
                    frame.choice.kind = Particle::Kind::Choice;
                    for (std::string_view part : Split(text.substr(0, begin), ',')) {
                        if (auto version = VersionMark(part)) frame.since = std::max(frame.since, *version);
                    }
                    const std::string_view rule = text.substr(begin);
                    frame.choice.optional = rule.find("optionally") != std::string_view::npos ||
                                            rule.find("0 or more") != std::string_view::npos;
                    frame.choice.repeated = rule.find(" or more") != std::string_view::npos;
                    frame.choice.items.emplace_back();
                    open.push_back(std::move(frame));
                } else if (text == "OR" && !open.empty()) {
                    open.back().choice.items.emplace_back();
                } else if (text == "END OR" && !open.empty()) {
                    Particle choice = std::move(open.back().choice);
                    open.pop_back();
                    std::erase_if(choice.items, [](const Particle& branch) { return branch.items.empty(); });
                    if (!choice.items.empty()) target().items.push_back(std::move(choice));
                } else if (text.starts_with('\'')) {
                    // "'metaData' is optional and may have one of the following values: ..."
                    const std::size_t close = text.find('\'', 1);
                    if (close == std::string_view::npos) continue;
                    PendingAttribute& attribute = attributes[Intern(text.substr(1, close - 1))];
                    attribute.required = text.find("is required") != std::string_view::npos;
                    if (const std::size_t list = text.find("following values:"); list != std::string_view::npos) {
                        attribute.values = Values(text.substr(list + 17));
                    }
                } else if (const std::size_t list = text.find(" have one of the following values:");
                           list != std::string_view::npos) {
                    // "ActiveStatus may have one of the following values: ..."
                    const std::size_t blank = text.find(' ');
                    enumerations[Intern(text.substr(0, blank))] = Values(text.substr(list + 34));
                } else if (const std::size_t one = text.find(" attribute: '"); one != std::string_view::npos) {
                    // "ClassAddRq contains 1 optional attribute: 'requestID'"
                    const std::string_view name = text.substr(one + 13, text.find('\'', one + 13) - one - 13);
                    attributes[Intern(name)].required = text.find("required attribute") != std::string_view::npos;
                }
                continue;
            }
            if (node.type() != pugi::node_element) continue;

            const bool aggregate = HasElements(node);
            const pugi::xml_node trailing = TrailingComment(node, aggregate);
            if (!aggregate) consumed = trailing;
            const Marks marks = ReadMarks(trailing ? platform::TrimXmlSpace(trailing.value()) : std::string_view());
            const std::string_view name = Intern(node.name());
            if (marks.absent) {
                enumerations.erase(name);
                attributes.clear();
                continue;
            }
            ElementDefinition& definition = out_.elements_.emplace_back();
            definition.name = name;
            definition.max_length = marks.max_length;
            definition.since = std::max(context(), marks.since);
            for (pugi::xml_attribute attribute : node.attributes()) {
                AttributeDefinition& declared = definition.attributes.emplace_back();
                declared.name = Intern(attribute.name());
                if (auto pending = attributes.find(declared.name); pending != attributes.end()) {
                    declared.required = pending->second.required;
                    declared.values = std::move(pending->second.values);
                }
            }
            attributes.clear();
            if (aggregate) {
                definition.type = ValueType::Aggregate;
                definition.content = ContentBuilder::Build(ReadContent(node, definition.since, trailing));
            } else {
                definition.type = TypeOfSample(platform::TrimXmlSpace(node.child_value()));
                if (auto values = enumerations.find(name); values != enumerations.end()) {
                    if (definition.type == ValueType::Enumeration) definition.values = std::move(values->second);
                    enumerations.erase(values);
                }
            }
            Particle& element = target().items.emplace_back();
            element.kind = Particle::Kind::Element;
            element.element = &definition;
            element.optional = marks.optional;
            element.repeated = marks.repeated;
        }
        return root;
    }

    void IndexRecords(const ElementDefinition& definition) {
        for (std::size_t i = 0; i < definition.content.Positions(); ++i) {
            const ElementDefinition& child = definition.content.At(static_cast<std::uint32_t>(i));
            if (child.name.ends_with("Ret")) out_.records_.emplace(child.name, &child);
            IndexRecords(child);
        }
    }

    MessageDefinitions& out_;
    std::string_view edition_;
};

Edition EditionOfCountry(std::string_view country) {
    if (country == "CA") return Edition::Canada;
    if (country == "UK") return Edition::UK;
    if (country == "AU") return Edition::Australia;
    return Edition::US;
}

std::unique_ptr<MessageDefinitions> MessageDefinitions::Read(const fs::path& file, Edition edition) {
    pugi::xml_document document;
    const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result parsed = document.load_file(file.c_str(), options);
    if (!parsed) {
        throw quadrel::Error(kUnreadable, kSource,
                             "The qbXML definitions \"" + file.string() + "\" cannot be read: " + parsed.description());
    }
    // Files that tell the editions apart name them in their heading; in the
    // others "QBD" stands for every desktop edition.
    bool editions = false;
    for (pugi::xml_node node = document.first_child(); node && node.type() != pugi::node_element;
         node = node.next_sibling()) {
        editions = editions || std::string_view(node.value()).find("QBCA stands for") != std::string_view::npos;
    }
    static constexpr std::string_view kTokens[] = {"QBD", "QBCA", "QBUK", "QBAU"};
    const std::string_view token = editions ? kTokens[static_cast<int>(edition)] : kTokens[0];

    auto definitions = std::unique_ptr<MessageDefinitions>(new MessageDefinitions());
    // "qbxmlops130" is 13.0, "qbxmlopsCA30" CA3.0: the last digit is the minor version.
    const std::string stem = file.stem().string();
    const std::string_view code = std::string_view(stem).substr(std::min<std::size_t>(stem.size(), 8));
    if (!code.empty()) {
        definitions->version_.assign(code.data(), code.size() - 1);
        definitions->version_ += '.';
        definitions->version_ += code.back();
    }
    DefinitionReader(*definitions, token).ReadDocument(document.child("QBXML"));
    if (definitions->requests_.empty()) {
        throw quadrel::Error(kUnreadable, kSource, "The file \"" + file.string() + "\" holds no qbXML requests.");
    }
    return definitions;
}

const ElementDefinition* MessageDefinitions::Request(std::string_view name) const {
    auto found = requests_.find(name);
    return found == requests_.end() ? nullptr : found->second;
}

const ElementDefinition* MessageDefinitions::SubscriptionRequest(std::string_view name) const {
    auto found = subscriptions_.find(name);
    return found == subscriptions_.end() ? nullptr : found->second;
}

const ElementDefinition* MessageDefinitions::Record(std::string_view name) const {
    auto found = records_.find(name);
    return found == records_.end() ? nullptr : found->second;
}

namespace {

// A version as its country prefix and number: "CA3.0" is {"CA", 3.0}.
struct VersionKey {
    std::string country;
    double number = 0;
};

VersionKey KeyOf(std::string_view version) {
    VersionKey key;
    std::size_t digits = 0;
    while (digits < version.size() && !(version[digits] >= '0' && version[digits] <= '9')) ++digits;
    key.country = std::string(version.substr(0, digits));
    key.number = std::strtod(std::string(version.substr(digits)).c_str(), nullptr);
    return key;
}

struct OpsFile {
    fs::path path;
    bool canadian = false;
    double number = 0;
};

// A folder's ops files, or why it has none.
struct OpsListing {
    std::vector<OpsFile> files;
    std::string problem;
};

// The ops files of a folder: qbxmlops<digits>.xml, the last digit the
// minor version (130 is 13.0, 41 is 4.1), Canadian ones with "CA".
OpsListing ListOpsFiles(const fs::path& folder, std::string_view origin) {
    OpsListing listing;
    const std::string named = "the folder \"" + folder.string() + "\" (" + std::string(origin) + ")";
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        listing.problem = named + " cannot be read: " + error.message();
        return listing;
    }
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("qbxmlops") || !name.ends_with(".xml")) continue;
        std::string_view code = std::string_view(name).substr(8, name.size() - 12);
        OpsFile file{entry.path()};
        if (code.starts_with("CA")) {
            file.canadian = true;
            code.remove_prefix(2);
        }
        if (code.size() < 2 || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        file.number = std::strtod(std::string(code.substr(0, code.size() - 1)).c_str(), nullptr) +
                      (code.back() - '0') / 10.0;
        listing.files.push_back(std::move(file));
    }
    std::sort(listing.files.begin(), listing.files.end(),
              [](const OpsFile& a, const OpsFile& b) { return a.number < b.number; });
    if (listing.files.empty()) listing.problem = named + " holds no ops files (qbxmlopsNN.xml)";
    return listing;
}

// The file for a version: its own, the nearest lower, else the earliest.
const OpsFile* Choose(const std::vector<OpsFile>& files, bool canadian, double number) {
    const OpsFile* chosen = nullptr;
    for (const OpsFile& file : files) {
        if (file.canadian != canadian) continue;
        if (chosen == nullptr || file.number <= number + 1e-9) chosen = &file;
        if (file.number > number + 1e-9) break;
    }
    return chosen;
}

constexpr const char* kSetting = "QBSANDBOX_QBXML_DIR";
constexpr std::string_view kInstalledFolder = "qbsandbox/qbxml";

// Where the definitions are looked for, and who says so.
struct DefinitionsPlace {
    fs::path folder;           // empty: nowhere
    std::string_view origin;   // for messages
};

// The first of the install's data folders that holds the definitions'
// folder (an installed program, or a client of an installed package);
// empty when none does.
const fs::path& InstalledFolder() {
    static const fs::path folder = [] {
        for (const fs::path& data : platform::InstalledDataFolders()) {
            const fs::path installed = data / kInstalledFolder;
            std::error_code error;
            if (fs::exists(installed, error)) return installed;
        }
        return fs::path();
    }();
    return folder;
}

DefinitionsPlace PlaceOfDefinitions() {
    if (const char* setting = std::getenv(kSetting); setting != nullptr) {
        return {fs::path(setting), "named by QBSANDBOX_QBXML_DIR"};
    }
    return {InstalledFolder(), "installed with the program"};
}

// Why a place without a folder has no definitions.
std::string NoFolder() {
    if (std::getenv(kSetting) != nullptr) return "QBSANDBOX_QBXML_DIR is set but empty";
    std::string looked;
    for (const fs::path& data : platform::InstalledDataFolders()) {
        looked += (looked.empty() ? "\"" : ", \"") + (data / kInstalledFolder).string() + "\"";
    }
    return "no folder of Intuit's ops files is installed with the program (" + looked +
           "; the Debian package quadrel-qbxml-data holds them) and QBSANDBOX_QBXML_DIR names none";
}

[[noreturn]] void RefuseUnchecked() {
    throw quadrel::Error(kUnreadable, kSource, "no request is answered without the qbXML definitions");
}

class DefinitionCache {
public:
    static DefinitionCache& Instance() {
        static DefinitionCache cache;
        return cache;
    }

    // Why requests are not checked at `place`; empty when its folder holds
    // ops files.
    std::string Problem(const DefinitionsPlace& place) {
        std::lock_guard lock(mutex_);
        return Listing(place).problem;
    }

    const MessageDefinitions* Find(const DefinitionsPlace& place, std::string_view version, std::string_view country) {
        const VersionKey key = KeyOf(version);
        const bool canadian = key.country == "CA";
        // "OZ" is the Australian edition's older prefix.
        const std::string_view prefix = key.country == "OZ" ? std::string_view("AU") : std::string_view(key.country);
        const Edition edition = EditionOfCountry(prefix.empty() ? country : prefix);
        std::lock_guard lock(mutex_);
        const OpsListing& listing = Listing(place);
        if (!listing.problem.empty()) return Unchecked();
        const OpsFile* file = Choose(listing.files, canadian, key.number);
        if (file == nullptr) file = Choose(listing.files, !canadian, key.number);
        auto [entry, added] = read_.try_emplace({file->path, edition});
        if (added) {
            try {
                entry->second = MessageDefinitions::Read(file->path, edition);
            } catch (const quadrel::Error& error) {
                Warn(file->path, error.Description());
            }
        }
        if (entry->second == nullptr) return Unchecked();
        return entry->second.get();
    }

    void Require() { required_ = true; }

private:
    // The folder's ops files, listed once; a folder without any is said
    // once.
    const OpsListing& Listing(const DefinitionsPlace& place) {
        auto listed = folders_.find(place.folder);
        if (listed == folders_.end()) {
            OpsListing listing;
            if (place.folder.empty()) {
                listing.problem = NoFolder();
            } else {
                listing = ListOpsFiles(place.folder, place.origin);
            }
            listed = folders_.emplace(place.folder, std::move(listing)).first;
        }
        if (!listed->second.problem.empty()) Warn(place.folder, listed->second.problem);
        return listed->second;
    }

    // A message without definitions: answered checked for well-formedness
    // only, unless definitions are required.
    const MessageDefinitions* Unchecked() const {
        if (required_) RefuseUnchecked();
        return nullptr;
    }

    // Said once per folder or file.
    void Warn(const fs::path& what, const std::string& problem) {
        if (!warned_.insert(what).second) return;
        std::fprintf(stderr, "requests are not checked against the qbXML definitions: %s\n", problem.c_str());
    }

    std::mutex mutex_;
    std::map<fs::path, OpsListing> folders_;
    std::map<std::pair<fs::path, Edition>, std::unique_ptr<MessageDefinitions>> read_;
    std::set<fs::path> warned_;
    std::atomic<bool> required_ = false;
};

}  // namespace

fs::path DefinitionsFolder() { return PlaceOfDefinitions().folder; }

std::string DefinitionsProblem() { return DefinitionCache::Instance().Problem(PlaceOfDefinitions()); }

void RequireDefinitions() {
    DefinitionCache& cache = DefinitionCache::Instance();
    cache.Require();
    if (!cache.Problem(PlaceOfDefinitions()).empty()) RefuseUnchecked();
}

const MessageDefinitions* DefinitionsFor(std::string_view version, std::string_view country) {
    return DefinitionCache::Instance().Find(PlaceOfDefinitions(), version, country);
}

}  // namespace qbsandbox
