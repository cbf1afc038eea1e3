// Companies made of the records of real QuickBooks answers.
#include "sandbox/testing/RealRecords.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

#include "platform/text/CaseFold.h"
#include "sandbox/KindTable.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox::testing {
namespace {

namespace fs = std::filesystem;

// Turns saved answers into the text of a company file. CompanyOfRealAnswers loads the test
// company, strips it to a few sections and walks the answers twice with one CompanyMaker: the
// first pass copies the records and indexes the list records by id and by name, the second makes
// an entry for each reference those indexes cannot resolve. The passes must stay in that order, or
// an entry would be made for a record that a later answer holds. A file that cannot be read
// throws, so a test asks RealAnswersMissing first.
fs::path RealDataFolder() {
    const char* folder = std::getenv("QUADREL_REALDATA_DIR");
    return folder == nullptr ? fs::path() : fs::path(folder);
}

// When the entries made for references were made, and their edit sequence.
constexpr const char* kMadeAt = "2024-01-02T09:00:00-05:00";
constexpr const char* kMadeSequence = "1704204000";

// The sections of the test company kept around the answers' records.
constexpr const char* kKeptSections[] = {"HostRet", "CompanyRet", "PreferencesRet", "CompanyActivityRet"};

// The company being made: its list records by list and id and by name
// space and name, and the entries made for references.
class CompanyMaker {
public:
    // Both sections are appended new, so the caller must already have removed the test company's
    // own. They are handles into the caller's document, which must outlive the maker.
    explicit CompanyMaker(pugi::xml_node root)
        : lists_(root.append_child("Lists")), transactions_(root.append_child("Transactions")) {}

    // A record of an answer, as it stands.
    void Take(pugi::xml_node record, const KindInfo& kind) {
        // Transactions are copied without being indexed, so Entry finds only list records.
        if (!kind.IsList()) {
            transactions_.append_copy(record);
            return;
        }
        Hold(kind, record.child_value("ListID"), FullNameOf(record));
        lists_.append_copy(record);
    }

    // The entries the references of `record` (of `owner`) name, made when
    // the company does not hold them.
    void MakeReferenced(pugi::xml_node record, const KindInfo& owner) {
        for (pugi::xml_node child : record.children()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = child.name();
            // An empty reference, or one holding only text, has no ListID or FullName element to
            // resolve and is passed over.
            if (name.size() > 3 && name.ends_with("Ref") && child.first_child().type() == pugi::node_element) {
                if (const RefTarget* target = RefTargets(name, owner)) {
                    Entry(*target, nullptr, child.child_value("ListID"), child.child_value("FullName"));
                }
                continue;
            }
            // Goes down into nested elements, such as a form's lines, whose references count as
            // the same owner's.
            MakeReferenced(child, owner);
        }
    }

private:
    struct Held {
        const KindInfo* kind;
        std::string id;
    };

    static std::string FullNameOf(pugi::xml_node record) {
        const char* full = record.child_value("FullName");
        return *full != '\0' ? full : record.child_value("Name");
    }

    // Indexes one entry under both keys; emplace leaves a key already there alone, so the first
    // holder of an id or name stays. The id is copied into ids_ before it is moved into names_,
    // and that order must hold. The address of `kind` is kept, so it must outlive the maker.
    void Hold(const KindInfo& kind, std::string id, const std::string& full) {
        ids_.emplace(std::pair{kind.list, id}, &kind);
        names_.emplace(std::pair{kind.name_space, platform::FoldCase(full)}, Held{&kind, std::move(id)});
    }

    const Held* ByName(const RefTarget& target, std::string_view full) const {
        for (const KindInfo* kind : target.kinds) {
            auto it = names_.find({kind->name_space, platform::FoldCase(full)});
            // A name space can hold a kind this reference may not name, so a match on the name
            // alone is not enough.
            if (it != names_.end() && target.Names(it->second.kind)) return &it->second;
        }
        return nullptr;
    }

    // An id of the host's making, unused in `list`.
    std::string NewId(std::size_t list) {
        for (;;) {
            char id[32];
            // The counter moves on even when the id is taken, so the loop ends; it serves every
            // list, giving 7FFF0001-1700000000 first and 7FFF0002-1700000000 next.
            std::snprintf(id, sizeof id, "%08X-1700000000", next_id_++);
            if (!ids_.contains({list, id})) return id;
        }
    }

    // The entry `full` of the target's kinds (of `kind` when given): the one
    // held, else one made; gives its ListID.
    std::string Entry(const RefTarget& target, const KindInfo* kind, std::string id, const std::string& full) {
        if (full.empty() && id.empty()) return {};
        // The id is tried before the name: an entry held under it is the answer even when its name
        // differs from `full`.
        for (std::size_t list : target.lists) {
            auto it = ids_.find({list, id});
            if (!id.empty() && it != ids_.end() && target.Names(it->second)) return id;
        }
        // A match by name gives the id of the entry held, which may not be the id passed in.
        if (const Held* held = ByName(target, full)) return held->id;
        // A sub-entry is of its parent's kind, the parent made first.
        const std::size_t colon = full.rfind(':');
        std::string parent, parentId;
        if (kind == nullptr) kind = target.kinds.front();
        // Only a hierarchical kind reads the colon as a separator; for the others it stays part of
        // the name. The last colon splits, so "A:B:C" has the parent "A:B", whose own call then
        // makes "A" first.
        if (colon != std::string::npos && kind->naming == Naming::Hierarchical) {
            parent = full.substr(0, colon);
            if (const Held* held = ByName(target, parent)) kind = held->kind;
            // Narrowed to the one kind, so that the parent found or made has the kind its
            // sub-entry is about to get.
            RefTarget own;
            own.kinds = {kind};
            own.lists = {kind->list};
            parentId = Entry(own, kind, {}, parent);
        }
        if (id.empty()) id = NewId(kind->list);
        pugi::xml_node made = lists_.append_child(kind->ret.c_str());
        made.append_child("ListID").text().set(id.c_str());
        for (const char* stamp : {"TimeCreated", "TimeModified"}) made.append_child(stamp).text().set(kMadeAt);
        made.append_child("EditSequence").text().set(kMadeSequence);
        const std::string element(kind->NameElement());
        // The record carries only its last part, "C" for "A:B:C", while Hold below indexes it
        // under the whole name.
        const std::string name = parent.empty() ? full : full.substr(colon + 1);
        made.append_child(element.c_str()).text().set(name.c_str());
        made.append_child("IsActive").text().set("true");
        if (!parent.empty()) {
            pugi::xml_node ref = made.append_child("ParentRef");
            ref.append_child("ListID").text().set(parentId.c_str());
            ref.append_child("FullName").text().set(parent.c_str());
        }
        // Held at once, so later references to the same entry find it instead of making a second
        // one.
        Hold(*kind, id, full);
        return id;
    }

    pugi::xml_node lists_, transactions_;
    std::map<std::pair<std::size_t, std::string>, const KindInfo*> ids_;
    std::map<std::pair<std::string, std::string>, Held> names_;
    unsigned next_id_ = 0x7FFF0001;
};

}  // namespace

fs::path RealAnswer(std::string_view name) { return RealDataFolder() / "responses" / name; }

std::string RealAnswersMissing(const std::vector<std::string_view>& answers) {
    // Without the check for an empty folder, an unset variable would leave the relative path
    // "responses", looked up in the working directory.
    if (RealDataFolder().empty() || !fs::is_directory(RealDataFolder() / "responses")) {
        return "QUADREL_REALDATA_DIR does not name the folder of real qbXML traffic (responses/); "
               "scripts/test and CTest point it at ../shared/realdata";
    }
    for (std::string_view answer : answers) {
        if (!fs::is_regular_file(RealAnswer(answer))) return "the real answer " + RealAnswer(answer).string() + " is missing";
    }
    return {};
}

std::string CompanyOfRealAnswers(const std::vector<std::string_view>& answers) {
    pugi::xml_document company;
    if (!company.load_file(TestData("us-13.xml").c_str())) throw std::runtime_error("the US test company is unreadable");
    pugi::xml_node root = company.child("QBSandboxCompany");
    for (pugi::xml_node section = root.first_child(), next; section; section = next) {
        // Taken before the removal, since a removed node no longer leads to its sibling.
        next = section.next_sibling();
        bool kept = false;
        for (const char* name : kKeptSections) kept = kept || std::string_view(section.name()) == name;
        if (!kept) root.remove_child(section);
    }
    root.child("HostRet").child("ProductName").text().set("QuickBooks Enterprise Solutions: Contractor 24.0");

    CompanyMaker maker(root);
    // Parsed once and kept, because both passes walk the same documents.
    std::vector<pugi::xml_document> documents(answers.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const fs::path file = RealAnswer(answers[i]);
        if (!documents[i].load_file(file.c_str())) throw std::runtime_error("unreadable: " + file.string());
    }
    // The answers' records first, then what their references name.
    for (int pass = 0; pass < 2; ++pass) {
        for (const pugi::xml_document& document : documents) {
            for (pugi::xml_node response : document.child("QBXML").child("QBXMLMsgsRs").children()) {
                for (pugi::xml_node record : response.children()) {
                    const KindInfo* kind = KindByRet(record.name());
                    // Response children that are no known kind of record are skipped in both
                    // passes.
                    if (kind == nullptr) continue;
                    if (pass == 0) {
                        maker.Take(record, *kind);
                    } else {
                        maker.MakeReferenced(record, *kind);
                    }
                }
            }
        }
    }

    struct Text : pugi::xml_writer {
        std::string text;
        // pugixml hands over the text in pieces, so each is appended to what came before.
        void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    } text;
    company.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    return text.text;
}

}  // namespace qbsandbox::testing
