// The record kinds the library declares, as one table read at run time.
//
// Every list and transaction class states its shape once (ListEngine.h,
// TxnObject.h): a descriptor, its field rows and, for a transaction, its
// line kinds. Code that serves every kind alike without knowing the classes
// (the database mirror, above all the class folders) reads that declaration
// here: each class template that is built puts its kind into this table,
// so a class joins by being declared, never by a line elsewhere.
//
// A kind's entry names its qbXML kind, the mirror's table, its object type,
// whether it is keyed by TxnID, the form of each declared field's value
// (text, flag, date, number, list reference, or another form that the
// field's own reader handles), its line elements, the setter rules its
// rows carry and how its rows are written into requests (so that the
// tables can be held to qbXML's definitions).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "library/engine/ListEngine.h"

namespace quadrel {

// The form of a declared field's value.
enum class ValueForm : std::uint8_t { Text, Flag, Date, Number, Reference, Other };

struct DeclaredField {
    std::string_view element;
    ValueForm form;
};

struct DeclaredLine {
    std::string_view element;  // "InvoiceLineRet"
    bool is_group = false;
};

// A row the add or the modify body writes, as its row declares it.
struct DeclaredRequestRow {
    std::string_view element;
    ValueForm form;
    std::uint8_t bodies;  // Body flags
    WriteWhen when;
    RefForm ref_form;
    Clearing clearing;
    EditionGate edition;
    Amount min_version;
    Amount below_version;
    bool conditional;  // written only when the row's condition answers true
};

struct RecordKind {
    std::string_view kind;          // "Class", "Invoice": the record element is kind + "Ret"
    std::string_view mirror_table;  // the table the mirror fills
    std::int32_t object_type = 0;   // ywEnumListObjectType
    bool transaction = false;       // keyed by TxnID, else by ListID
    std::vector<DeclaredField> fields;
    std::vector<DeclaredLine> lines;
    std::vector<SetterRuleOfRow> setter_rules;  // every row that carries one
    std::vector<DeclaredRequestRow> requests;   // every row an add or a modify writes
    std::size_t rows = 0;                       // the rows of its field table
};

// Every kind declared in the program, in the order the classes were built;
// a kind declared twice (a test's own class of a kind) keeps its first entry.
std::vector<RecordKind> DeclaredRecordKinds();

namespace detail {

bool DeclareRecordKind(RecordKind kind);

template <class T>
constexpr ValueForm FormOfSlot(const FieldSlot<T>& slot) {
    return std::visit(
        [](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, std::string T::*> || std::is_same_v<M, SharedText T::*>) {
                return ValueForm::Text;
            }
            if constexpr (std::is_same_v<M, bool T::*>) return ValueForm::Flag;
            if constexpr (std::is_same_v<M, OleDate T::*>) return ValueForm::Date;
            if constexpr (std::is_same_v<M, std::int16_t T::*> || std::is_same_v<M, double T::*> ||
                          std::is_same_v<M, Amount T::*>) {
                return ValueForm::Number;
            }
            if constexpr (std::is_same_v<M, std::shared_ptr<yxListObjectRef> T::*> ||
                          std::is_same_v<M, RareRefSlot<T>>) {
                return ValueForm::Reference;
            }
            return ValueForm::Other;
        },
        slot);
}

// The entry of class T: its descriptor, the parsed rows of its field table,
// the setter rules of its rows and, when it has them, its line kinds.
template <class T>
RecordKind DescribeRecordKind(bool transaction) {
    RecordKind kind;
    kind.kind = T::kDescriptor.kind;
    kind.mirror_table = T::kDescriptor.mirror_table;
    kind.object_type = T::kDescriptor.object_type;
    kind.transaction = transaction;
    for (const Field<T>& f : T::Fields()) {
        if (f.bodies & kParse) kind.fields.push_back({f.element, FormOfSlot<T>(f.slot)});
    }
    kind.setter_rules = SetterRulesOf(T::Fields());
    kind.rows = T::Fields().size();
    for (const Field<T>& f : T::Fields()) {
        if (!(f.bodies & (kAdd | kMod))) continue;
        kind.requests.push_back({f.element, FormOfSlot<T>(f.slot), f.bodies, f.when, f.ref_form, f.clearing,
                                 f.edition, f.min_version, f.below_version, f.condition != nullptr});
    }
    if constexpr (requires { T::LineKinds(); }) {
        for (const auto& line : T::LineKinds()) kind.lines.push_back({line.element, line.is_group});
    }
    return kind;
}

// Instantiated by the object templates for each class they are built for.
template <class T, bool Transaction>
struct RecordKindDeclaration {
    static inline const bool declared = DeclareRecordKind(DescribeRecordKind<T>(Transaction));
};

}  // namespace detail
}  // namespace quadrel
