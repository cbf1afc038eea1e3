// Reading and writing the company file (the format is in README.md).
//
// Loading checks what the rest of the sandbox relies on: a QBSandboxCompany
// root with a host record, records whose element names are known kinds,
// ids on every record, unique within its list (a transaction's within its
// kind), and unique full names in each name space. Full names
// and sublevels that a hand-written file leaves out are filled in.
#include <algorithm>
#include <cstring>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/CaseFold.h"
#include "sandbox/Company.h"

#include "sandbox/Chart.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

constexpr const char* kSource = "QBSandbox";
constexpr const char* kRoot = "QBSandboxCompany";

[[noreturn]] void Refuse(const std::filesystem::path& path, const std::string& reason) {
    platform::RaiseProcessorError(platform::processor_errors::kCouldNotOpenCompanyFile, kSource,
                                  "\"" + path.string() + "\": " + reason);
}

// Writes FullName (after Name) and Sublevel (after ParentRef) when missing.
void CompleteHierarchy(pugi::xml_node node) {
    if (!node.child("FullName")) {
        const std::string_view parent = node.child("ParentRef").child("FullName").text().get();
        std::string full(ChildText(node, "Name"));
        if (!parent.empty()) full = std::string(parent) + ":" + full;
        InsertLeafAfter(node, node.child("Name"), "FullName", full);
    }
    if (!node.child("Sublevel")) {
        const std::string_view full = ChildText(node, "FullName");
        const auto level = std::count(full.begin(), full.end(), ':');
        pugi::xml_node after = node.child("ParentRef");
        if (!after) after = node.child("IsActive");
        if (!after) after = node.child("FullName");
        InsertLeafAfter(node, after, "Sublevel", std::to_string(level));
    }
}

}  // namespace

std::unique_ptr<Company> Company::Load(const std::filesystem::path& path) {
    std::string text;
    try {
        text = platform::ReadFileBytes(path);
    } catch (const quadrel::Error& error) {
        Refuse(path, error.Description());
    }
    return FromText(std::move(text), path);
}

std::unique_ptr<Company> Company::FromText(std::string text, std::filesystem::path path) {
    std::unique_ptr<Company> company(new Company());
    company->path_ = std::move(path);
    // The text is parsed where it stands, and the company keeps it: the
    // tree's names and values are the text's own bytes, not a second copy
    // of the file. A leaf's text is kept in the element itself rather than
    // in a text node of its own: a large company holds a third less in
    // memory. The sandbox reads and sets texts through text() and
    // child_value(), which see both forms; a record built by the handlers
    // keeps text nodes.
    company->text_ = std::move(text);
    const pugi::xml_parse_result parsed = company->document_.load_buffer_inplace(
        company->text_.data(), company->text_.size(),
        pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata, pugi::encoding_utf8);
    if (!parsed) {
        Refuse(company->path_, std::string("not well-formed XML (") + parsed.description() +
                                   " at offset " + std::to_string(parsed.offset) + ")");
    }
    company->LoadRoot();
    return company;
}

void Company::LoadRoot() {
    root_ = document_.child(kRoot);
    if (!root_) Refuse(path_, std::string("the root element is not ") + kRoot);
    if (!Host()) Refuse(path_, "the company has no HostRet record");
    // Records of one kind mostly come together: the kind of the one before
    // is tried first.
    const KindInfo* kind = nullptr;
    const auto kindOf = [&kind](pugi::xml_node node) {
        if (kind == nullptr || std::strcmp(kind->ret.c_str(), node.name()) != 0) kind = KindByRet(node.name());
        return kind;
    };
    // The records of each list are counted first, so that its id table
    // takes its room at once; then each record is checked and indexed.
    std::vector<std::size_t> perList(ListCount());
    for (const char* sectionName : {"Lists", "Transactions"}) {
        for (pugi::xml_node node = root_.child(sectionName).first_child(); node; node = node.next_sibling()) {
            if (node.type() == pugi::node_element && kindOf(node) != nullptr) ++perList[kind->list];
        }
    }
    for (std::size_t list = 0; list < perList.size(); ++list) by_id_[list].Reserve(perList[list]);
    for (const char* sectionName : {"Lists", "Transactions"}) {
        const bool lists = std::string_view(sectionName) == "Lists";
        for (pugi::xml_node node = root_.child(sectionName).first_child(); node; node = node.next_sibling()) {
            if (node.type() != pugi::node_element) continue;
            if (kindOf(node) == nullptr || kind->IsList() != lists) {
                Refuse(path_, std::string("unknown record \"") + node.name() + "\" in " + sectionName);
            }
            const std::string_view id = ChildText(node, kind->id_element.c_str());
            if (id.empty()) Refuse(path_, std::string("a ") + node.name() + " has no " + kind->id_element);
            if (kind->naming == Naming::Hierarchical) CompleteHierarchy(node);
            if (kind->IsList() && kind->naming != Naming::None) {
                const std::string full = FullNameOf(node, *kind);
                if (FindByName(kind->name_space, full) != nullptr) {
                    Refuse(path_, "the name \"" + full + "\" is used twice");
                }
            }
            // An id is unique within its list (a transaction's within its
            // kind): a vendor and an item may share one.
            if (const Record* holder = FindById(*kind, id)) {
                const std::string where = kind->IsList() ? "in the " + kind->name_space + " list (" +
                                                               holder->kind->ret + " and " + kind->ret + ")"
                                                         : "by two " + kind->ret + " records";
                Refuse(path_, "the id \"" + std::string(id) + "\" is used twice " + where);
            }
            Record& record = NewRecord(node, *kind);
            Index(record);
            NoteIds(record);
            if (IsChartKind(*kind)) chart_.push_back(&record);
        }
    }
}

std::string Company::Serialize() const {
    struct Writer : pugi::xml_writer {
        std::string text;
        void write(const void* data, std::size_t size) override {
            text.append(static_cast<const char*>(data), size);
        }
    } writer;
    document_.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    // A carriage return in a text is written as its character reference:
    // written as it stands, the next load would read CR LF as LF alone.
    std::string text;
    text.reserve(writer.text.size());
    for (const char c : writer.text) {
        if (c == '\r') {
            text += "&#13;";
        } else {
            text += c;
        }
    }
    return text;
}

void Company::Save() const { platform::WriteFileAtomically(path_, Serialize()); }

}  // namespace qbsandbox
