// Intuit's qbXML message definitions, as QuickBooks' parser checks a
// request against them.
//
// Intuit publishes one "ops" file per qbXML version (qbxmlops130.xml for
// 13.0, qbxmlopsCA30.xml for the Canadian 3.0): a sample of every request
// and response with its elements in the required order. Comments say what
// the sample cannot: beside an element, whether it is optional ("opt"),
// repeated ("may rep", "rep (1 or more)"), missing from an edition ("not in
// QBD|QBCA|QBUK|QBAU"), its maximum length per edition and the version it
// appeared in ("v4.0"); on lines of their own, the values of an enumeration
// ("X may have one of the following values: ..."), the attributes, and the
// alternatives (BEGIN OR ... OR ... END OR, nested; a branch may be a group
// of several elements).
//
// The reader turns one file, for one edition, into a tree of element
// definitions. An aggregate's content is a small automaton over its
// children (a position automaton built from the sequences and choices);
// elements the edition lacks are left out. The files are read from the
// folder of DefinitionsFolder(), each at most once per process and edition,
// the first time a message needs it. The files are reference data: nothing
// read from them is kept beyond the process.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qbsandbox {

// The value of a leaf element, from the type name of the sample.
enum class ValueType : std::uint8_t {
    Aggregate,     // child elements only
    Empty,         // attributes only (report cells)
    Text,          // STRTYPE
    Id,            // IDTYPE
    Guid,          // GUIDTYPE
    Amount,        // AMTTYPE
    Price,         // PRICETYPE
    Percent,       // PERCENTTYPE
    Quantity,      // QUANTYPE
    Integer,       // INTTYPE
    Float,         // FLOATTYPE
    Date,          // DATETYPE
    DateTime,      // DATETIMETYPE
    TimeInterval,  // TIMEINTERVALTYPE
    Boolean,       // BOOLTYPE
    Enumeration,   // ENUMTYPE, with the values its comment lists
};

// The QuickBooks desktop editions the files tell apart.
enum class Edition : std::uint8_t { US, Canada, UK, Australia };

// The edition of a host's country ("US", "CA", "UK", "AU"); US otherwise.
Edition EditionOfCountry(std::string_view country);

struct AttributeDefinition {
    std::string_view name;
    bool required = false;
    std::vector<std::string_view> values;  // empty: any text
};

struct ElementDefinition;

// Which children an aggregate holds and in which order, as an automaton:
// state 0 is "before the first child", state p + 1 "child position p came
// last". Positions are the content's element occurrences in the order of
// the definition.
class ContentModel {
public:
    struct Transition {
        std::string_view name;
        std::uint32_t position;
    };

    std::span<const Transition> From(std::uint32_t state) const {
        return {transitions_.data() + starts_[state], transitions_.data() + starts_[state + 1]};
    }
    bool Accepts(std::uint32_t state) const { return accepting_[state]; }
    const ElementDefinition& At(std::uint32_t position) const { return *positions_[position]; }
    std::size_t Positions() const noexcept { return positions_.size(); }
    // Where a child of this name stands in the order of the definition
    // (alternatives share a rank, so repeated alternatives such as invoice
    // lines and line groups keep their own order); -1 when the content has
    // no such child.
    int RankOf(std::string_view name) const;
    // The first definition of a child of this name; null when none.
    const ElementDefinition* ChildNamed(std::string_view name) const;

private:
    friend class ContentBuilder;
    std::vector<const ElementDefinition*> positions_;
    std::vector<int> ranks_;                  // per position
    std::vector<std::uint32_t> starts_;       // per state, into transitions_; one more at the end
    std::vector<Transition> transitions_;
    std::vector<bool> accepting_;             // per state
};

struct ElementDefinition {
    std::string_view name;
    ValueType type = ValueType::Text;
    std::uint32_t max_length = 0;  // characters, for the edition; 0: no limit
    double since = 0;              // the qbXML version it appeared in; 0 when not marked
    std::vector<std::string_view> values;  // Enumeration
    std::vector<AttributeDefinition> attributes;
    ContentModel content;          // Aggregate
};

// One version's definitions for one edition.
class MessageDefinitions {
public:
    // Reads one ops file. Raises quadrel::Error when it cannot be read or
    // is not well-formed.
    static std::unique_ptr<MessageDefinitions> Read(const std::filesystem::path& file, Edition edition);

    const std::string& Version() const noexcept { return version_; }
    // A request of QBXMLMsgsRq ("ClassQueryRq"); null when the version has none.
    const ElementDefinition* Request(std::string_view name) const;
    // A request of QBXMLSubscriptionMsgsRq; null when none.
    const ElementDefinition* SubscriptionRequest(std::string_view name) const;
    bool HasSubscriptions() const noexcept { return !subscriptions_.empty(); }
    // A record of the responses ("CustomerRet", "ReportRet"), as the first
    // response holding it defines it; null when none.
    const ElementDefinition* Record(std::string_view name) const;
    std::size_t RequestCount() const noexcept { return requests_.size(); }

private:
    friend class DefinitionReader;
    using Index = std::unordered_map<std::string_view, const ElementDefinition*>;

    std::string version_;
    std::unordered_set<std::string> texts_;      // names and values, interned
    std::deque<ElementDefinition> elements_;      // stable addresses
    Index requests_, subscriptions_, records_;
};

// The folder the definitions are read from: the one the environment
// variable QBSANDBOX_QBXML_DIR names when it is set (set but empty: none);
// else qbsandbox/qbxml in the first of the install's data folders that has
// it (platform::InstalledDataFolders: where `cmake --install` and the
// Debian package quadrel-qbxml-data put them, the build tree linking its
// own beside its programs). Empty when there is none.
std::filesystem::path DefinitionsFolder();

// Why requests are not checked against the definitions: empty when the
// folder holds ops files. A process that finds a folder without them, or
// an ops file it cannot read, says so once on standard error: "requests
// are not checked against the qbXML definitions: " and why. Requests are
// then checked for well-formedness only.
std::string DefinitionsProblem();

// Makes the definitions a condition of answering, for the rest of the
// process: raises quadrel::Error now when DefinitionsProblem() is not
// empty, and from then on DefinitionsFor raises instead of answering a
// message unchecked.
void RequireDefinitions();

// The definitions a message declaring `version` ("13.0", "CA3.0") is
// checked against on a host of `country`: the version's own file, the
// nearest lower one where the version has none, the earliest one for older
// versions; Canadian versions use the Canadian files. The edition is the
// version's country prefix ("CA", "UK", "AU") or else the host's country.
// Null when there are none (see DefinitionsProblem). Thread-safe; each file
// is read once per process and edition.
const MessageDefinitions* DefinitionsFor(std::string_view version, std::string_view country);

}  // namespace qbsandbox
