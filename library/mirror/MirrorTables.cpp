// The mirror's table of tables, built once from the declared kinds and the
// mirror's own names.
#include "library/mirror/MirrorTables.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "library/framework/Catalogue.h"
#include "library/framework/Errors.h"

namespace quadrel {
namespace {

// The deleted-entry codes (ywEnumListObjectType) of the tables the
// deletion sync knows, tried in this order.
struct NameCode {
    // Letter case is free here, since every lookup of the name folds it first.
    std::string_view name;
    std::int32_t code;
};
// Two names may share a code, as the two bill payment tables share 42, but a name must stay
// unique, since the first entry made for it keeps its code.
constexpr NameCode kTableNameCodes[] = {
    {"Account", 1},           {"SalesTaxCode", 2},        {"ItemService", 3},
    {"ItemInventory", 4},     {"ItemNonInventory", 5},    {"ItemOtherCharge", 6},
    {"ItemSubtotal", 7},      {"ItemGroup", 8},           {"ItemDiscount", 9},
    {"ItemPayment", 10},      {"ItemSalesTax", 11},       {"ItemSalesTaxGroup", 12},
    {"Class", 13},            {"Customer", 14},           {"PaymentMethod", 15},
    {"CustomerType", 16},     {"JobType", 17},            {"VendorType", 18},
    {"ShipMethod", 19},       {"Vendor", 20},             {"OtherName", 21},
    {"JournalEntry", 22},     {"Bill", 23},               {"StandardTerms", 24},
    {"DateDrivenTerms", 25},  {"Employee", 26},           {"Check", 27},
    {"SalesRep", 28},         {"PurchaseOrder", 29},      {"CustomerMessage", 30},
    {"ToDo", 31},             {"VendorCredit", 32},       {"CreditCardCharge", 33},
    {"CreditCardCredit", 34}, {"TimeTracking", 35},       {"Invoice", 36},
    {"PayrollItemWage", 37},  {"SalesReceipt", 38},       {"CreditMemo", 39},
    {"Estimate", 40},         {"ReceivePayment", 41},     {"BillPaymentCheck", 42},
    {"BillPaymentCreditCard", 42}, {"ReceivePaymentToDeposit", 43}, {"Deposit", 44},
    {"Item", 45},             {"DataExtensionDefinition", 46}, {"DataExtension", 47},
    {"Charge", 48},           {"ItemAssembly", 49},       {"InventoryAdjustment", 50},
    {"SalesTaxPaymentCheck", 51}, {"SalesOrder", 52},     {"ItemReceipt", 59},
    {"PayrollItemNonWage", 60}, {"ItemFixedAsset", 61},   {"PriceLevel", 64},
};

// Tables the library's collections name that neither a declaration nor
// the list above holds yet.
constexpr NameCode kCollectionTables[] = {
    {"CustomerMsg", 30}, {"DataExtDef", -1}, {"InventorySite", -1}, {"UnitOfMeasureSet", -1},
    {"TaxCode", -1},     {"Currency", -1},
};

// The mixed lists: records of several kinds, each in its own kind's table,
// and an index row per record in the list's own table.
constexpr std::string_view kMixedLists[] = {"Items", "Terms", "Entity"};

// Object types of the lists (keyed by ListID); every other code is a
// transaction's (keyed by TxnID).
bool IsListCode(std::int32_t code) {
    // The gaps are deliberate: 22, 23, 27 and 29 are JournalEntry, Bill, Check and PurchaseOrder,
    // which carry a TxnID. A new list code has to be added here, or Put keys its table by TxnID.
    return (code >= 1 && code <= 21) || (code >= 24 && code <= 26) || code == 28 || code == 30 || code == 31 ||
           code == 37 || code == 45 || code == 49 || code == 55 || code == 60 || code == 61 || code == 64;
}

// Sales forms take the customer's fields and purchase orders the vendor's, so a transaction's
// owner is the party it is made out to. Codes with no case and no item range, -1 among them, end
// as None.
CustomFieldOwner OwnerOfCode(std::int32_t code) {
    switch (code) {
        case 14:  // customers
        case 36:  // and the sales forms they buy on: invoices,
        case 38:  // sales receipts,
        case 39:  // credit memos,
        case 40:  // estimates,
        case 52:  // sales orders
            return CustomFieldOwner::Customer;
        case 20:  // vendors
        case 29:  // and purchase orders
            return CustomFieldOwner::Vendor;
        case 26: return CustomFieldOwner::Employee;
        default:
            // Item kinds are spread over several ranges: 3 to 12 are the ItemService to
            // ItemSalesTaxGroup tables, 45 the general Item, 49 the assembly and 61 the fixed
            // asset.
            if ((code >= 3 && code <= 12) || code == 45 || code == 49 || code == 61) return CustomFieldOwner::Item;
            return CustomFieldOwner::None;
    }
}

// The detail tables a record of the owner table holds rows in, deleted by
// the record's key when it is written again or deleted, and emptied with
// the owner table in an overwrite (shared ones by the owner's keys).
struct DetailRow {
    // Must be lower case: the constructor looks it up as written, without folding or aliases, and
    // skips a row whose owner it does not find.
    std::string_view owner;
    // Must be lower case too, because the test for shared tables compares it exactly.
    std::string_view detail;
};
// One detail table may stand under many owners, as linkedtxndetail does. Rows that repeat a detail
// derived from a kind's declared lines are harmless, since AddDetail drops duplicates.
constexpr DetailRow kDetailTables[] = {
    {"charge", "linkedtxndetail"},
    {"invoice", "invoicelinedetail"},         {"invoice", "invoicelinegroupdetail"},
    {"invoice", "linkedtxndetail"},           {"creditmemo", "creditmemolinedetail"},
    {"creditmemo", "creditmemolinegroupdetail"}, {"creditmemo", "linkedtxndetail"},
    {"estimate", "estimatelinedetail"},       {"estimate", "estimatelinegroupdetail"},
    {"estimate", "linkedtxndetail"},          {"salesorder", "salesorderlinedetail"},
    {"salesorder", "salesorderlinegroupdetail"}, {"salesorder", "linkedtxndetail"},
    {"purchaseorder", "purchaseorderlinedetail"}, {"purchaseorder", "purchaseorderlinegroupdetail"},
    {"purchaseorder", "linkedtxndetail"},     {"salesreceipt", "salesreceiptlinedetail"},
    {"salesreceipt", "salesreceiptlinegroupdetail"},
    {"bill", "linkedtxndetail"},              {"bill", "txnitemlinedetail"},
    {"bill", "txnexpenselinedetail"},         {"bill", "txnitemgrouplinedetail"},
    {"vendorcredit", "linkedtxndetail"},      {"vendorcredit", "txnitemlinedetail"},
    {"vendorcredit", "txnexpenselinedetail"}, {"vendorcredit", "txnitemgrouplinedetail"},
    {"itemreceipt", "linkedtxndetail"},       {"itemreceipt", "txnitemlinedetail"},
    {"itemreceipt", "txnexpenselinedetail"},  {"itemreceipt", "txnitemgrouplinedetail"},
    {"check", "linkedtxndetail"},             {"check", "txnitemlinedetail"},
    {"check", "txnexpenselinedetail"},        {"check", "txnitemgrouplinedetail"},
    {"creditcardcredit", "txnitemlinedetail"}, {"creditcardcredit", "txnexpenselinedetail"},
    {"creditcardcredit", "txnitemgrouplinedetail"}, {"creditcardcharge", "txnitemlinedetail"},
    {"creditcardcharge", "txnexpenselinedetail"}, {"creditcardcharge", "txnitemgrouplinedetail"},
    {"itemgroup", "itemgrouplinedetail"},     {"iteminventoryassembly", "iteminventoryassemblylinedetail"},
    {"itemsalestaxgroup", "itemsalestaxgrouplinedetail"},
    {"itemservice", "salesandpurchasedetail"}, {"itemservice", "salesorpurchasedetail"},
    {"itemnoninventory", "salesandpurchasedetail"}, {"itemnoninventory", "salesorpurchasedetail"},
    {"itemothercharge", "salesandpurchasedetail"}, {"itemothercharge", "salesorpurchasedetail"},
    {"itemfixedasset", "fixedassetsalesinfodetail"},
    {"receivepayment", "appliedtotxndetail"}, {"billpaymentcheck", "appliedtotxndetail"},
    {"billpaymentcreditcard", "appliedtotxndetail"},
    {"journalentry", "journalcreditlinedetail"}, {"journalentry", "journaldebitlinedetail"},
    {"employee", "employeepayrollinfodetail"}, {"employee", "earningsdetail"},
    {"employee", "sickhoursdetail"},          {"employee", "vacationhoursdetail"},
    {"pricelevel", "pricelevelperitemdetail"},
    {"unitofmeasureset", "relatedunitdetail"}, {"unitofmeasureset", "defaultunitdetail"},
};

// These hold rows of more than one owner table, so emptying one outright for an overwrite of bills
// would also take the rows of checks. AddDetail uses this list to keep them apart from the details
// an owner has to itself.
constexpr std::string_view kSharedDetailTables[] = {
    "linkedtxndetail",    "appliedtotxndetail",     "txnitemlinedetail",     "txnexpenselinedetail",
    "txnitemgrouplinedetail", "salesandpurchasedetail", "salesorpurchasedetail", "dataextdetail",
};

// The aggregate renames of the transaction line families.
struct Rename {
    // Compared exactly, letter case included, after a trailing "Ret" has been cut off.
    std::string_view from;
    std::string_view to;
};
constexpr Rename kAggregateRenames[] = {
    {"ItemSalesTax", "ItemSalesTaxGroupLine"},
    {"ExpenseLine", "TxnExpenseLine"},
    {"ItemLine", "TxnItemLine"},
    {"ItemGroupLine", "TxnItemGroupLine"},  // not in the item group's own table
};

// Merges the code lists, the catalogue and the declared kinds into one entry per lower-case table
// name, then answers lookups from it. The constructor does all the filling and its order matters:
// the first source to enter a name sets its code, key and owner, and declared kinds then override
// those. Entries point into kinds_, so that vector must not change once the constructor has linked
// them, and a copy of the object would point into the original.
class TableOfTables {
public:
    TableOfTables() {
        // Runs first so that these codes stick: Put ignores the code it is given for a name
        // already entered.
        for (const NameCode& row : kTableNameCodes) Put(row.name, row.code);
        // Names entered above keep their codes; a name new here gets -1 and an Unknown key.
        for (std::string_view name : CatalogueTableNames()) Put(name, CodeOf(name));
        for (const NameCode& row : kCollectionTables) Put(row.name, row.code);
        // The flag is set on an existing entry too, and nothing else of that entry changes.
        // "Items" is a different entry from "Item", which has code 45.
        for (std::string_view name : kMixedLists) Put(name, -1).mixed = true;
        // Filled completely before the loop, which stores addresses of its elements.
        kinds_ = DeclaredRecordKinds();
        for (const RecordKind& kind : kinds_) {
            MirrorTable& table = Put(kind.mirror_table, kind.object_type);
            // A declaration overrides the code from the lists above, but a code the catalogue does
            // not name becomes -1. Key and owner below still follow the declaration, so such a
            // table keeps both.
            table.object_type = CatalogueNamesObjectType(kind.object_type) ? kind.object_type : -1;
            table.declared = &kind;
            table.key = kind.transaction ? KeyColumn::TxnID : KeyColumn::ListID;
            table.owner = OwnerOfCode(kind.object_type);
            // If an element is declared twice for the same table, emplace keeps the first form.
            for (const DeclaredField& field : kind.fields) table.forms.emplace(field.element, field.form);
            // The table's name is passed as owner because the derived detail name can depend on
            // it, as with the lines of an item group.
            for (const DeclaredLine& line : kind.lines) AddDetail(table, DetailTableOf(line.element, table.name));
            const std::string kind_name = Lower(kind.kind);
            // Lets callers use the kind's name where the table is called something else. If two
            // kinds share a name, the first alias stays.
            if (kind_name != table.name) aliases_.emplace(kind_name, table.name);
        }
        // Comes last so that tables entered by any source above can receive their details;
        // declared lines therefore stand first in each list.
        for (const DetailRow& row : kDetailTables) {
            auto it = tables_.find(std::string(row.owner));
            if (it != tables_.end()) AddDetail(it->second, std::string(row.detail));
        }
    }

    // Folds the name, unquotes it if it is the check table, follows one alias and then looks for
    // the entry; null means the name is unknown. The pointer stays good as long as this object
    // lives, since no entry is added after construction.
    const MirrorTable* Find(std::string_view name) const {
        std::string key = Lower(name);
        // CHECK is a reserved word in SQL, so this name can arrive quoted: "[Check]" folds to
        // "[check]" and becomes "check". Other quoted names are not unwrapped and find nothing.
        if (key == "[check]" || key == "`check`") key = "check";
        // An alias wins over a table entered under the same name. Were a kind CustomerMessage
        // declared with the table customermsg, "CustomerMessage" would reach customermsg although
        // customermessage has an entry of its own.
        if (auto alias = aliases_.find(key); alias != aliases_.end()) key = alias->second;
        auto it = tables_.find(key);
        return it == tables_.end() ? nullptr : &it->second;
    }

private:
    static std::int32_t CodeOf(std::string_view name) {
        for (const NameCode& row : kTableNameCodes) {
            if (Lower(row.name) == Lower(name)) return row.code;
        }
        return -1;
    }

    // Whether the catalogue's object types hold `code`: a deleted-entry
    // query can ask only for a type the catalogue names.
    static bool CatalogueNamesObjectType(std::int32_t code) {
        // The catalogue is flat: a row that is not a value opens a new section, and the value rows
        // after it belong to that section. The flag tells whether the current section is the
        // object types, so an equal code in another enumeration does not count.
        bool inside = false;
        for (const CatalogueRow& row : kEnumCatalogue) {
            if (row.kind != CatalogueRowKind::Value) {
                inside = row.kind == CatalogueRowKind::Enumeration && row.code == yweObjectType;
            } else if (inside && row.code == code) {
                return true;
            }
        }
        return false;
    }

    // The keys of the catalogue's "Database Table Name" enumeration.
    static std::vector<std::string> CatalogueTableNames() {
        std::vector<std::string> names;
        bool inside = false;
        for (const CatalogueRow& row : kEnumCatalogue) {
            if (row.kind != CatalogueRowKind::Value) {
                inside = row.kind == CatalogueRowKind::Enumeration && row.code == yweDataBaseTableName;
            } else if (inside) {
                // Spaces are taken out so that the text can match the table names, which have
                // none.
                names.push_back(StripSpaces(row.text));
            }
        }
        return names;
    }

    // Finds or creates the entry for a name. An existing entry comes back unchanged and `code` is
    // ignored, so the order of calls decides. The reference survives later insertions, because an
    // unordered_map does not move its elements when it grows.
    MirrorTable& Put(std::string_view name, std::int32_t code) {
        const std::string key = Lower(name);
        auto [it, added] = tables_.try_emplace(key);
        MirrorTable& table = it->second;
        if (added) {
            table.name = key;
            table.object_type = code;
            // Code 13 gives ListID and 36 gives TxnID. The data extension codes 46 and 47 are shut
            // out here because IsListCode would take them for transactions; they and -1 give
            // Unknown.
            table.key = code > 0 && code != 46 && code != 47 ? (IsListCode(code) ? KeyColumn::ListID : KeyColumn::TxnID)
                                                             : KeyColumn::Unknown;
            table.owner = OwnerOfCode(code);
        }
        return table;
    }

    static void AddDetail(MirrorTable& table, const std::string& detail) {
        // Shared tables go in a list of their own because their rows have to be deleted by the
        // owner's keys, while owned ones belong to this table alone.
        std::vector<std::string>& list = IsSharedDetailTable(detail) ? table.shared_details : table.owned_details;
        if (std::find(list.begin(), list.end(), detail) == list.end()) list.push_back(detail);
    }

    // Owns the declarations that MirrorTable::declared points to.
    std::vector<RecordKind> kinds_;
    std::unordered_map<std::string, MirrorTable> tables_;
    std::unordered_map<std::string, std::string> aliases_;
};

const TableOfTables& Tables() {
    // Built at the first lookup, once even if several threads arrive together, and constant from
    // then on, so readers need no lock.
    static const TableOfTables tables;
    return tables;
}

}  // namespace

// Folds ASCII letters and leaves other bytes as they are, so the result does not depend on the
// locale and UTF-8 sequences stay whole.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

ValueForm MirrorTable::FormOf(std::string_view element) const {
    const auto it = forms.find(element);
    // An element that no kind declared for this table is no error; it reads as Other.
    return it == forms.end() ? ValueForm::Other : it->second;
}

namespace {
// Must fold exactly as Lower does, or comparisons here would disagree with the keys of the table
// map.
char LowerChar(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    }
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) noexcept {
    // The size test has to come first: with a suffix longer than the text the subtraction would
    // wrap around. An empty suffix matches any text.
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Hashes the folded bytes, so names that EqualsNoCase calls equal get equal hashes, as a hashed
// container requires.
std::size_t NoCaseHash::operator()(std::string_view text) const noexcept {
    std::size_t hash = 1469598103934665603ull;  // FNV-1a over the lower-case bytes
    // The cast keeps bytes above 127 from being sign-extended where char is signed. The product is
    // meant to wrap.
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(LowerChar(c))) * 1099511628211ull;
    return hash;
}

const MirrorTable* FindMirrorTable(std::string_view name) { return Tables().Find(name); }

const MirrorTable& RequireMirrorTable(std::string_view name) {
    const MirrorTable* table = FindMirrorTable(name);
    // The dereference below relies on Raise not returning.
    if (!table) Raise(ErrorId::InvalidEnumString);
    return *table;
}

std::int32_t TableNameCode(std::string_view name) {
    const MirrorTable* table = FindMirrorTable(name);
    // -1 has two meanings here: the name is unknown, or the table is known but has no object type
    // to ask deletions by.
    return table ? table->object_type : -1;
}

// Cuts a trailing "Ret" and applies at most one rename: "ItemLineRet" becomes "ItemLine", then
// "TxnItemLine", while "InvoiceLineRet" is just "InvoiceLine". `owner_table` must be lower case,
// as it is compared exactly.
std::string AggregateName(std::string_view aggregate, std::string_view owner_table) {
    std::string name(aggregate);
    if (name.size() > 3 && name.ends_with("Ret")) name.resize(name.size() - 3);
    for (const Rename& rename : kAggregateRenames) {
        if (name != rename.from) continue;
        // The item group's own lines keep their name and so reach itemgrouplinedetail; under a
        // bill the same aggregate becomes TxnItemGroupLine.
        if (rename.from == "ItemGroupLine" && owner_table == "itemgroup") break;
        name = rename.to;
        break;
    }
    return name;
}

// For "ItemLineRet" of a bill this gives "txnitemlinedetail", the spelling the detail rows above
// use. The name is derived by rule and not checked against any table.
std::string DetailTableOf(std::string_view aggregate, std::string_view owner_table) {
    return Lower(AggregateName(aggregate, owner_table)) + "detail";
}

bool IsSharedDetailTable(std::string_view table) {
    // An exact comparison, so callers pass the name in lower case.
    return std::find(std::begin(kSharedDetailTables), std::end(kSharedDetailTables), table) !=
           std::end(kSharedDetailTables);
}

// "InvoiceRet" gives "invoice". Unlike line aggregates, records are not renamed, and the result
// may be a name that FindMirrorTable does not know.
std::string RecordTableOf(std::string_view record_element) {
    std::string_view name = record_element;
    if (name.size() > 3 && name.ends_with("Ret")) name.remove_suffix(3);
    return Lower(name);
}

}  // namespace quadrel
