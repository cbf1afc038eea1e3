// The mirror's table of tables: for every table name the mirror accepts,
// what it knows of the table's records.
//
// The rows come from the declarations of the library's classes (each
// declared kind's table, object type, key and line kinds, RecordKinds.h)
// and, for the kinds not declared by a class yet, from the mirror's own
// names: the tables the Windows system's clients name (its "Database Table
// Name" catalogue enumeration and the collections' table names) with their
// deleted-entry codes. A name that is in none of them is no table of the
// mirror: it is refused before any statement runs.
//
// Each row gives the lower-case table name, the code the deletion sync asks
// QuickBooks with, the key column (ListID or TxnID; unknown for a kind the
// mirror meets only in responses), whose custom-field definitions number
// its custom-field columns, whether it is one of the mixed lists ("items",
// "terms", "entity", whose records go to the tables of their own kinds and
// leave an index row each), and the detail tables its records own: the
// ones that hold its records' rows alone (emptied whole with the table) and
// the ones several tables share (whose rows go by the key of their owner).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/engine/RecordKinds.h"

namespace quadrel {

enum class KeyColumn : std::uint8_t { Unknown, ListID, TxnID };

// Whose custom-field definitions number a table's custom-field columns.
enum class CustomFieldOwner : std::uint8_t { None, Customer, Vendor, Employee, Item };

struct MirrorTable {
    std::string name;               // lower case: "class", "invoice", "standardterms"
    // ywEnumListObjectType of the deleted-entry query; -1: none (a kind
    // whose object type the catalogue does not name is never synced).
    std::int32_t object_type = -1;
    KeyColumn key = KeyColumn::Unknown;
    CustomFieldOwner owner = CustomFieldOwner::None;
    bool mixed = false;
    const RecordKind* declared = nullptr;  // the class's declaration, when one is built
    // Detail tables with rows of this table's records alone, and the shared
    // ones holding rows of its records too (both lower case).
    std::vector<std::string> owned_details;
    std::vector<std::string> shared_details;
    // The declared fields' forms by element.
    std::unordered_map<std::string_view, ValueForm> forms;

    // The form a declared field of the kind's records takes; Other when
    // the kind or the field is not declared.
    ValueForm FormOf(std::string_view element) const;
};

// The row of the table `name` (any letter case; the check table also as
// "[check]" or "`check`"), or null when the mirror has no such table.
const MirrorTable* FindMirrorTable(std::string_view name);
// The same; a name without a row raises 0x800403F0 "An invalid enumeration
// string was supplied." (source "Quadrel").
const MirrorTable& RequireMirrorTable(std::string_view name);

// TableNameCode: the deleted-entry code of a table, -1 when it has none.
std::int32_t TableNameCode(std::string_view name);

// The detail table of an aggregate element of a record of `owner_table`
// (lower case): the name without a final "Ret", the renames of the
// transaction line families ("ItemLine" is "TxnItemLine" ...), followed by
// "detail", all in lower case.
std::string DetailTableOf(std::string_view aggregate, std::string_view owner_table);
// The aggregate's name as it goes into its detail table's name (without
// "Ret", after the renames), in the response's letter case.
std::string AggregateName(std::string_view aggregate, std::string_view owner_table);

// True for the detail tables several owner tables share.
bool IsSharedDetailTable(std::string_view table);

// The table of a record element of a mixed list: "ItemServiceRet" gives
// "itemservice".
std::string RecordTableOf(std::string_view record_element);

// The lower-case form of an ASCII table or column name.
std::string Lower(std::string_view text);

// Names compared without regard to ASCII letter case, without copies.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;
bool EndsWithNoCase(std::string_view text, std::string_view suffix) noexcept;
struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
};
struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return EqualsNoCase(a, b); }
};

}  // namespace quadrel
