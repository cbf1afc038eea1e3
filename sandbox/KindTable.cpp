// Expands the kind, line and reference tables into the catalogue.
#include "sandbox/KindTable.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <unordered_map>

#include "platform/text/CaseFold.h"

namespace qbsandbox {
namespace {

constexpr LineInfo kLines[] = {
#define SANDBOX_LINE(ret, add, mod, group, child, id) {ret, add, mod, group, child, id},
#include "sandbox/LineTable.def"
#undef SANDBOX_LINE
};

struct RefRow {
    std::string_view element, kinds;
};
constexpr RefRow kRefs[] = {
#define SANDBOX_REF(element, kinds) {element, kinds},
#include "sandbox/RefTable.def"
#undef SANDBOX_REF
};

struct KindRow {
    const char* name;
    Family family;
    Naming naming;
    const char* name_space;
    const char* min_version;
    bool paid, ref_number;
    const char *entity_refs, *account_refs, *lines, *total, *balance;
};

constexpr KindRow kRows[] = {
#define SANDBOX_LIST(kind, naming, space, version, lines) \
    {#kind, Family::List, Naming::naming, space, version, false, false, "", "", lines, "", ""},
#define SANDBOX_TXN(kind, version, paid, ref, entity, account, lines, total, balance) \
    {#kind, Family::Txn, Naming::None, #kind, version, paid, ref, entity, account, lines, total, balance},
#define SANDBOX_BY_KIND(space)
#define SANDBOX_LINE_RULE(kind, rule)
#include "sandbox/KindTable.def"
#undef SANDBOX_LIST
#undef SANDBOX_TXN
#undef SANDBOX_BY_KIND
#undef SANDBOX_LINE_RULE
};

// The name spaces answered kind by kind.
constexpr std::string_view kByKind[] = {
#define SANDBOX_LIST(kind, naming, space, version, lines)
#define SANDBOX_TXN(kind, version, paid, ref, entity, account, lines, total, balance)
#define SANDBOX_BY_KIND(space) space,
#define SANDBOX_LINE_RULE(kind, rule)
#include "sandbox/KindTable.def"
#undef SANDBOX_LIST
#undef SANDBOX_TXN
#undef SANDBOX_BY_KIND
#undef SANDBOX_LINE_RULE
};

struct LineRuleRow {
    std::string_view kind;
    LineRule rule;
};
constexpr LineRuleRow kLineRules[] = {
#define SANDBOX_LIST(kind, naming, space, version, lines)
#define SANDBOX_TXN(kind, version, paid, ref, entity, account, lines, total, balance)
#define SANDBOX_BY_KIND(space)
#define SANDBOX_LINE_RULE(kind, rule) {#kind, LineRule::rule},
#include "sandbox/KindTable.def"
#undef SANDBOX_LIST
#undef SANDBOX_TXN
#undef SANDBOX_BY_KIND
#undef SANDBOX_LINE_RULE
};

struct RoleRow {
    std::string_view kind;
    KindRole role;
};
constexpr RoleRow kRoles[] = {
#define SANDBOX_LIST(kind, naming, space, version, lines)
#define SANDBOX_TXN(kind, version, paid, ref, entity, account, lines, total, balance)
#define SANDBOX_BY_KIND(space)
#define SANDBOX_LINE_RULE(kind, rule)
#define SANDBOX_ROLE(kind, role) {#kind, KindRole::role},
#include "sandbox/KindTable.def"
#undef SANDBOX_LIST
#undef SANDBOX_TXN
#undef SANDBOX_BY_KIND
#undef SANDBOX_LINE_RULE
};

// Every line rule and role row names a kind of the table, so a misspelt
// kind cannot leave its kind without it.
template <class Rows>
constexpr bool EveryRowNamesAKind(const Rows& rows) {
    for (const auto& row : rows) {
        bool found = false;
        for (const KindRow& kind : kRows) found = found || row.kind == std::string_view(kind.name);
        if (!found) return false;
    }
    return true;
}
static_assert(EveryRowNamesAKind(kLineRules));
static_assert(EveryRowNamesAKind(kRoles));

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

struct Catalogue {
    std::vector<KindInfo> kinds;
    std::unordered_map<std::string, const KindInfo*> by_name;  // folded
    std::unordered_map<std::string, const KindInfo*> by_ret;
    std::unordered_map<std::string, std::size_t> list_of_space;  // list kinds' name spaces
    std::size_t lists = 0;
    std::vector<RefTarget> ref_targets;  // by row of kRefs
    std::vector<RefTarget> own_kind;     // by kind: what its ParentRef names

    Catalogue() {
        kinds.reserve(std::size(kRows));
        for (const KindRow& row : kRows) {
            KindInfo kind;
            kind.name = row.name;
            kind.family = row.family;
            kind.naming = row.naming;
            kind.name_space = row.name_space;
            kind.min_version = row.min_version;
            kind.min_version_number = VersionNumber(row.min_version);
            kind.paid = row.paid;
            kind.ref_number = row.ref_number;
            kind.entity_refs = Words(row.entity_refs);
            kind.account_refs = Words(row.account_refs);
            for (const std::string& word : Words(row.lines)) {
                const bool always = word.starts_with('+');
                if (const LineInfo* info = LineInfoByRet(always ? word.substr(1) : word)) {
                    kind.lines.push_back(info);
                    if (always) kind.lines_always_answered.push_back(info);
                }
            }
            kind.total = row.total;
            kind.balance = row.balance;
            for (const LineRuleRow& rule : kLineRules) {
                if (rule.kind == kind.name) kind.line_rule = rule.rule;
            }
            for (const RoleRow& role : kRoles) {
                if (role.kind == kind.name) kind.role = role.role;
            }
            kind.ret = kind.name + "Ret";
            kind.query_rq = kind.name + "QueryRq";
            kind.add_rq = kind.name + "AddRq";
            kind.add_body = kind.name + "Add";
            kind.mod_rq = kind.name + "ModRq";
            kind.mod_body = kind.name + "Mod";
            kind.id_element = kind.IsList() ? "ListID" : "TxnID";
            kinds.push_back(std::move(kind));
        }
        for (KindInfo& kind : kinds) {
            if (!kind.IsList()) {
                kind.list = lists++;
                continue;
            }
            const auto [at, added] = list_of_space.try_emplace(kind.name_space, lists);
            if (added) ++lists;
            kind.list = at->second;
            if (std::find(std::begin(kByKind), std::end(kByKind), kind.name_space) != std::end(kByKind)) {
                int rank = 1;
                for (const KindInfo& before : kinds) {
                    if (&before == &kind) break;
                    if (before.IsList() && before.name_space == kind.name_space) ++rank;
                }
                kind.list_rank = rank;
            }
        }
        for (const KindInfo& kind : kinds) {
            by_name.emplace(platform::FoldCase(kind.name), &kind);
            by_ret.emplace(kind.ret, &kind);
            own_kind.push_back(TargetOf({&kind}));
        }
        for (const RefRow& row : kRefs) {
            std::vector<const KindInfo*> targets;
            for (const std::string& word : Words(row.kinds)) {
                if (word.starts_with('@')) {
                    const std::string_view space = std::string_view(word).substr(1);
                    for (const KindInfo& kind : kinds) {
                        if (kind.IsList() && kind.name_space == space) targets.push_back(&kind);
                    }
                } else if (auto it = by_name.find(platform::FoldCase(word)); it != by_name.end()) {
                    targets.push_back(it->second);
                }
            }
            ref_targets.push_back(TargetOf(std::move(targets)));
        }
    }

    static RefTarget TargetOf(std::vector<const KindInfo*> targets) {
        RefTarget target;
        for (const KindInfo* kind : targets) {
            if (std::find(target.lists.begin(), target.lists.end(), kind->list) == target.lists.end()) {
                target.lists.push_back(kind->list);
            }
        }
        target.kinds = std::move(targets);
        return target;
    }
};

const Catalogue& TheCatalogue() {
    static const Catalogue catalogue;
    return catalogue;
}

}  // namespace

std::string_view KindInfo::NameElement() const noexcept {
    switch (naming) {
        case Naming::Hierarchical:
        case Naming::Flat: return "Name";
        case Naming::Initial: return "Initial";
        case Naming::None: break;
    }
    return {};
}

const LineInfo* KindInfo::LineByRet(std::string_view name) const noexcept {
    for (const LineInfo* line : lines) {
        if (line->ret == name) return line;
        if (!line->child.empty() && line->child == name) return LineInfoByRet(name);
    }
    return nullptr;
}

bool KindInfo::IsLineAskedFor(std::string_view name) const noexcept {
    const LineInfo* line = LineByRet(name);
    return line != nullptr &&
           std::find(lines_always_answered.begin(), lines_always_answered.end(), line) == lines_always_answered.end();
}

const LineInfo* KindInfo::LineByAdd(std::string_view name) const noexcept {
    for (const LineInfo* line : lines) {
        if (line->add == name) return line;
    }
    return nullptr;
}

std::vector<const LineInfo*> KindInfo::LinesByMod(std::string_view name) const {
    std::vector<const LineInfo*> found;
    for (const LineInfo* line : lines) {
        if (line->mod == name) found.push_back(line);
    }
    return found;
}

std::span<const KindInfo> AllKinds() { return TheCatalogue().kinds; }

const KindInfo* KindByName(std::string_view name) {
    const auto& map = TheCatalogue().by_name;
    auto it = map.find(platform::FoldCase(name));
    return it == map.end() ? nullptr : it->second;
}

const KindInfo* KindByRet(std::string_view ret) {
    const auto& map = TheCatalogue().by_ret;
    auto it = map.find(std::string(ret));
    return it == map.end() ? nullptr : it->second;
}

std::vector<const KindInfo*> KindsInNameSpace(std::string_view name_space) {
    std::vector<const KindInfo*> found;
    for (const KindInfo& kind : AllKinds()) {
        if (kind.name_space == name_space && kind.IsList()) found.push_back(&kind);
    }
    return found;
}

const LineInfo* LineInfoByRet(std::string_view ret) {
    for (const LineInfo& line : kLines) {
        if (line.ret == ret) return &line;
    }
    return nullptr;
}

std::size_t ListCount() { return TheCatalogue().lists; }

std::size_t ListOfNameSpace(std::string_view name_space) {
    const Catalogue& catalogue = TheCatalogue();
    auto it = catalogue.list_of_space.find(std::string(name_space));
    return it == catalogue.list_of_space.end() ? catalogue.lists : it->second;
}

bool RefTarget::Names(const KindInfo* kind) const noexcept {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

const RefTarget* RefTargets(std::string_view element, const KindInfo& owner) {
    if (element == "ParentRef") {
        const Catalogue& catalogue = TheCatalogue();
        return &catalogue.own_kind[static_cast<std::size_t>(&owner - catalogue.kinds.data())];
    }
    return RefTargets(element);
}

const RefTarget* RefTargets(std::string_view element) {
    const Catalogue& catalogue = TheCatalogue();
    for (std::size_t row = 0; row < std::size(kRefs); ++row) {
        const std::string_view pattern = kRefs[row].element;
        const bool matches = pattern.starts_with('*') ? element.ends_with(pattern.substr(1)) : element == pattern;
        if (matches) return &catalogue.ref_targets[row];
    }
    return nullptr;
}

double VersionNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && !(text[start] >= '0' && text[start] <= '9')) ++start;
    std::string digits(text.substr(start));
    return digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
}

}  // namespace qbsandbox
