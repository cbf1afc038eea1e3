// The table of the first qbXML versions of the writing requests, and the
// refusal of one the session's version lacks.
#include "library/qbxml/RequestVersions.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "library/framework/Errors.h"

namespace quadrel {
namespace {

constexpr Amount Version(std::int64_t major, std::int64_t minor) {
    return Amount::FromUnits(major * Amount::kScale + minor * (Amount::kScale / 10));
}

constexpr WriteRequestVersion kRows[] = {
#define QUADREL_WRITE_REQUEST(form, name, major, minor) {WriteForm::form, name, Version(major, minor)},
#include "library/qbxml/RequestVersions.def"
};

// Rows by form and name, built once: a commit looks every member's request up.
struct Key {
    WriteForm form;
    std::string_view name;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
        return std::hash<std::string_view>{}(key.name) ^ static_cast<std::size_t>(key.form);
    }
};

// The kind an add or modify request is named from ("CreditMemo" of
// "CreditMemoModRq"); empty for another name.
std::string_view KindOfRequest(std::string_view request) {
    for (const std::string_view suffix : {std::string_view("AddRq"), std::string_view("ModRq")}) {
        if (request.ends_with(suffix)) return request.substr(0, request.size() - suffix.size());
    }
    return {};
}

struct Table {
    std::unordered_map<Key, Amount, KeyHash> rows;
    std::unordered_set<std::string_view> kinds;  // of the add and modify rows, and the types
};

const Table& Index() {
    static const Table table = [] {
        Table t;
        for (const WriteRequestVersion& row : kRows) {
            t.rows.emplace(Key{row.form, row.name}, row.first);
            t.kinds.insert(row.form == WriteForm::Request ? KindOfRequest(row.name) : row.name);
        }
        return t;
    }();
    return table;
}

// How a refusal names what was refused.
std::string Named(WriteForm form, std::string_view name) {
    switch (form) {
        case WriteForm::Request: return std::string(name);
        case WriteForm::ListDelete: return "a ListDelRq of " + std::string(name);
        case WriteForm::TxnDelete: return "a TxnDelRq of " + std::string(name);
        case WriteForm::TxnVoid: return "a TxnVoidRq of " + std::string(name);
    }
    return std::string(name);
}

}  // namespace

std::span<const WriteRequestVersion> WriteRequestVersions() { return kRows; }

std::optional<Amount> FirstVersionOf(WriteForm form, std::string_view name) {
    const auto& rows = Index().rows;
    const auto found = rows.find(Key{form, name});
    if (found == rows.end()) return std::nullopt;
    return found->second;
}

std::string QbxmlVersionText(Amount version) {
    const std::int64_t tenths = version.Units() / (Amount::kScale / 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

void RequireWriteRequest(WriteForm form, std::string_view name, Amount version) {
    const std::optional<Amount> first = FirstVersionOf(form, name);
    if (first && version >= *first) return;
    if (!first && form == WriteForm::Request && !Index().kinds.contains(KindOfRequest(name))) return;
    std::string text = ErrorText(ErrorId::VersionNotSupported);
    if (first) {
        text += " QuickBooks takes " + Named(form, name) + " from qbXML " + QbxmlVersionText(*first) +
                "; this session speaks qbXML " + QbxmlVersionText(version) + ".";
    } else {
        text += " No qbXML version has " + Named(form, name) + ".";
    }
    Raise(ErrorId::VersionNotSupported, "Quadrel", std::move(text));
}

}  // namespace quadrel
