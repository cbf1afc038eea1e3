// The list and transaction entry readers: their requests, and the values
// cut out of the response text.
#include "library/reports/EntryReaders.h"

#include <algorithm>
#include <array>

#include "library/framework/Catalogue.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/names/Customers.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/DataExtensionDefinition.h"
#include "library/reports/QueryRefusal.h"
#include "library/reports/RawResponse.h"
#include "platform/xml/Escaping.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {
namespace {

// The element that holds each field's value; references hold it in their
// FullName. Codes not listed (4 item type, 5 transaction id, 15 entity
// type) have no element.
struct FieldElement {
    std::int32_t code;
    std::string_view element;
    // When set, the value is the FullName inside the element, so a CustomerTypeRef gives "Retail"
    // rather than its ListID.
    bool reference;
};
// One row per code, because the lookup stops at the first match. Codes 7 to 13 share DataExtRet:
// the element alone does not tell which custom field it holds, so ScanResponseFields goes on to
// compare the DataExtName inside it.
constexpr FieldElement kFieldElements[] = {
    {1, "FullName", false},
    {2, "ListID", false},
    {3, "SalesDesc", false},
    {6, "IsActive", false},
    {7, "DataExtRet", false},
    {8, "DataExtRet", false},
    {9, "DataExtRet", false},
    {10, "DataExtRet", false},
    {11, "DataExtRet", false},
    {12, "DataExtRet", false},
    {13, "DataExtRet", false},
    {14, "Name", false},
    {100, "CompanyName", false},
    {102, "Salutation", false},
    {103, "FirstName", false},
    {104, "LastName", false},
    {105, "Phone", false},
    {106, "AltPhone", false},
    {107, "Fax", false},
    {108, "Email", false},
    {109, "Contact", false},
    {110, "AltContact", false},
    {111, "CustomerTypeRef", true},
    {112, "TermsRef", true},
    {113, "SalesRepRef", true},
    {114, "Balance", false},
    {115, "TotalBalance", false},
    {118, "ResaleNumber", false},
    {119, "AccountNumber", false},
    {120, "BillAddress", false},
    {200, "QuantityOnHand", false},
    {201, "QuantityOnSalesOrder", false},
    {202, "QuantityOnOrder", false},
    {203, "SalesPrice", false},
};

// Gives a pointer into the constant table, valid for the whole run, or null for a code without an
// element. Callers have to test for null before they use the row.
const FieldElement* ElementOf(std::int32_t code) {
    for (const FieldElement& row : kFieldElements) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

// Relies on the seven custom codes being consecutive. ScanResponseFields subtracts ywFldCustom1
// from a code that passes here and uses the result as an index from 0 to 6.
bool IsCustomField(std::int32_t code) { return code >= ywFldCustom1 && code <= ywFldCustom7; }


// The object type whose custom fields each list shows.
struct CustomFieldOwner {
    std::int32_t list_type;
    std::int32_t object_type;
};
// A list without a row here has no custom columns, and LoadCustomFieldColumns then returns before
// it needs a company root. The object type is matched against the types each definition is
// assigned to.
constexpr CustomFieldOwner kCustomFieldOwners[] = {{ywListCustomers, 14}, {ywListVendors, 20}, {ywListItems, 45}};

// A raw value with its entity and character references resolved; child
// elements (an address) give their texts joined.
std::string Decode(std::string_view raw) {
    // Text without an ampersand skips the parser and is returned as it stands, child tags
    // included. Only a value that holds a reference is parsed, and so loses its tags.
    if (raw.find('&') == std::string_view::npos) return std::string(raw);
    platform::XmlDocument wrapper;
    // The added root makes one document out of a value that may be bare text or several sibling
    // elements.
    std::string text = "<A>";
    text.append(raw).append("</A>");
    // A value that does not parse as XML still gets its references resolved directly, so it is not
    // lost.
    if (!wrapper.LoadXml(text)) return platform::Unescaped(raw);
    return wrapper.RootElement().Text();
}

// An absent element and an empty one give the same empty string. Where the difference matters, as
// for an item's Price, the caller uses InnerText itself.
std::string InnerOrEmpty(std::string_view within, std::string_view tag) {
    return std::string(detail::InnerText(within, tag).value_or(std::string_view()));
}

// Records a problem but does not throw, so both readers go on to rebuild their table and count
// after it. A status of -1 marks a response element that was found without a status; other codes
// go to RecordRefusal, which decides whether they count as errors.
void RecordResponseStatus(yxErrors& errors, const detail::RawQueryResponse& response, std::string_view element) {
    if (!response.found) {
        errors.Add(kResponseUnreadable, "", "The response of QuickBooks holds no " + std::string(element) + ".");
    } else if (response.status_code == -1) {
        errors.Add(kResponseUnreadable, "", "The response of QuickBooks carries no status.");
    } else {
        detail::RecordRefusal(errors, response.status_code, response.status_message);
    }
}

}  // namespace

// --- the value table -------------------------------------------------------------------

const std::string& FieldValueTable::Value(long field, long entry) const {
    // Both positions start at 1. A default table is 0 by 0, so every position in it raises.
    if (field < 1 || field > fields_ || entry < 1 || entry > entries_) {
        throw Error(platform_errors::kSubscriptOutOfRange, "FieldValueStrings", "Subscript out of range");
    }
    // Cells lie entry by entry: with 2 fields, field 1 of entry 2 is at (2 - 1) * 2 + 0 = 2, right
    // after the two cells of entry 1.
    return cells_[static_cast<std::size_t>((entry - 1) * fields_ + (field - 1))];
}

std::string& FieldValueTable::Value(long field, long entry) {
    // Goes through the const overload so the range check exists once. Casting the const away is
    // allowed because this overload only runs on a non-const table.
    return const_cast<std::string&>(static_cast<const FieldValueTable&>(*this).Value(field, entry));
}

// --- ListEntries ---------------------------------------------------------------------------

ListEntries::ListEntries() = default;
ListEntries::~ListEntries() = default;


// Created on first use and then kept: each read clears this object instead of replacing it, so a
// pointer a client holds shows the errors of the latest read.
std::shared_ptr<yxErrors> ListEntries::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

std::string ListEntries::ListName() const { return EnumCodeToXmlTag(list_type_, yweListType); }

// The order of the result matters: the name at index m belongs to the code ywFldCustom1 + m, and
// ScanResponseFields pairs the two by that index.
std::vector<std::string> ListEntries::LoadCustomFieldColumns() const {
    std::vector<std::string> names;
    const auto owner = std::find_if(std::begin(kCustomFieldOwners), std::end(kCustomFieldOwners),
                                    [this](const CustomFieldOwner& o) { return o.list_type == list_type_; });
    if (owner == std::end(kCustomFieldOwners)) return names;
    const std::shared_ptr<yxCompanyServices>& company = Session().CompanyRoot;
    if (!company) RaiseObjectNotSet("ListEntries", "the company root (QBConnect has not been called)");
    const auto definitions = std::static_pointer_cast<DataExtensionDefinitions>(company->CollectionNamed("CustomFields"));
    if (!definitions) return names;
    for (long position = 1; position <= definitions->Count(); ++position) {
        // Only definitions assigned to the list's object type take a place. If A and C are
        // assigned to customers and B to vendors only, a customer read gets {A, C}, and C is its
        // second custom field.
        const std::vector<std::int32_t> assigned = definitions->AssignedObjectTypes(position);
        if (std::find(assigned.begin(), assigned.end(), owner->object_type) != assigned.end()) {
            names.push_back(definitions->Item(position)->Name());
        }
    }
    return names;
}

std::int32_t ListEntries::GetByActiveStatus(std::int32_t active_status, std::int32_t max_returned) {
    if (list_type_ == 0) Raise(ErrorId::ListTypeNotSet);
    // The list and status names are resolved before Errors is cleared, so a rejected argument
    // leaves the errors and values of the previous read in place.
    const std::string list_name = ListName();
    const std::string status = EnumCodeToDescription(active_status, yweActiveStatus);
    Errors()->Clear();
    // This sets the member, not a local flag, so later reads ask for custom fields too, even when
    // their Fields hold no custom code.
    if (std::any_of(fields_.begin(), fields_.end(), IsCustomField)) include_custom_fields_ = true;

    std::vector<std::string> custom_names;
    std::string response;
    xmlBldr builder;
    builder.NewClear();
    const std::string request = list_name + "QueryRq";
    const Amount version = builder.GateVersion();
    const bool with_status = WritesActiveStatus(status, request, "ListEntries", version);
    // Below qbXML 4.0, and on an edition whose queries name no elements to
    // return, the whole records come; the fields are cut out of them alike.
    if (version < Amount::FromWhole(4) || !EditionQueriesTake("IncludeRetElement", version)) {
        if (include_custom_fields_ && version >= Amount::FromWhole(4)) {
            RequireQueryElement("OwnerID", request, "ListEntries", version, "The custom fields of the entries");
        }
        // An empty tag name is passed when the status is not to be written.
        response = builder.XMLQuerySingleExecute(request, status, with_status ? "ActiveStatus" : "", max_returned, 14);
    } else {
        // The child elements are written in the order qbXML prescribes: MaxReturned, ActiveStatus,
        // the IncludeRetElement entries, then OwnerID. Keep that order when adding one, since
        // QuickBooks checks requests against a fixed sequence.
        builder.OpenAggregateOnly(request);
        if (max_returned > 0) builder.CreateElement("MaxReturned", std::to_string(max_returned));
        if (with_status) builder.CreateElement("ActiveStatus", status);
        for (std::int32_t code : fields_) {
            if (code == ywFldFullName) {
                builder.CreateElement("IncludeRetElement", "FullName");
                // For items the scan accepts either Name or FullName as the full name, so both are
                // requested.
                if (list_type_ == ywListItems) builder.CreateElement("IncludeRetElement", "Name");
            } else if (code == ywFldItemSalesDesc) {
                // Items keep their description in different places depending on their kind, so
                // each possible element or container is named. With the price field also chosen,
                // the two containers are named twice in the request.
                for (std::string_view e : {"SalesDesc", "ItemDesc", "SalesOrPurchase", "SalesAndPurchase"}) {
                    builder.CreateElement("IncludeRetElement", e);
                }
            } else if (code == ywFldItemPrice) {
                for (std::string_view e : {"SalesPrice", "SalesOrPurchase", "SalesAndPurchase"}) {
                    builder.CreateElement("IncludeRetElement", e);
                }
            } else if (code == ywFldItemType || code == ywFldEntityType || IsCustomField(code)) {
                // From the entry's own tag, or from its custom fields below.
            } else {
                const FieldElement* element = ElementOf(code);
                builder.CreateElement("IncludeRetElement", element ? element->element : std::string_view());
            }
        }
        if (include_custom_fields_) {
            // Loaded before sending, so a missing company root raises while nothing has gone out
            // yet.
            custom_names = LoadCustomFieldColumns();
            builder.CreateElement("IncludeRetElement", "DataExtRet");
            // Owner 0 stands for the public custom fields; QuickBooks returns DataExtRet only for
            // the owners a query names.
            builder.CreateElement("OwnerID", "0");
        }
        builder.EndAggregate(request);
        response = builder.XMLSendToQB();
    }
    ScanResponseFields(response, custom_names);
    return 0;
}

// Fills the table in one pass: it first finds the columns that need special treatment, then takes
// each record's children in turn and offers each child to the field positions from left to right.
void ListEntries::ScanResponseFields(std::string_view response, const std::vector<std::string>& custom_names) {
    const long n = static_cast<long>(fields_.size());
    // The column of each custom field name (the last position of its code).
    std::array<long, 7> custom_column{};
    long type_column = 0;
    long entity_column = 0;
    for (long i = 1; i <= n; ++i) {
        const std::int32_t code = fields_[static_cast<std::size_t>(i - 1)];
        // With ywFldCustom3 at position 5, custom_column[2] becomes 5. Zero can mean "not chosen"
        // because positions start at 1.
        if (include_custom_fields_ && IsCustomField(code)) custom_column[static_cast<std::size_t>(code - ywFldCustom1)] = i;
        if (code == ywFldItemType && type_column == 0) type_column = i;
        if (code == ywFldEntityType && entity_column == 0) entity_column = i;
    }

    const std::string element = ListName() + "QueryRs";
    const detail::RawQueryResponse raw = detail::ScanQueryResponse(response, element);
    RecordResponseStatus(*Errors(), raw, element);
    const long k = static_cast<long>(raw.records.size());
    // A fresh table drops the values of the previous read. Its cells start empty, so a field the
    // record does not contain reads as an empty string.
    values_ = FieldValueTable(n, k);

    for (long entry = 1; entry <= k; ++entry) {
        const detail::RawElement& record = raw.records[static_cast<std::size_t>(entry - 1)];
        // ItemServiceRet gives "Service"; CustomerRet gives "Customer".
        const std::string_view tag = record.name;
        const std::string_view without_ret = tag.ends_with("Ret") ? tag.substr(0, tag.size() - 3) : tag;
        // ItemInventoryAssemblyRet loses "Ret" and then the four letters of "Item", giving
        // "InventoryAssembly". The entity type column takes the name with only "Ret" removed.
        const std::string type_value(without_ret.starts_with("Item") ? without_ret.substr(4) : without_ret);
        if (type_column != 0) {
            values_.Value(type_column, entry) = type_value;
        } else if (entity_column != 0) {
            values_.Value(entity_column, entry) = std::string(without_ret);
        }

        for (const detail::RawElement& child : detail::ChildElements(record.content)) {
            const std::string_view name = child.name;
            for (long i = 1; i <= n; ++i) {
                const std::int32_t code = fields_[static_cast<std::size_t>(i - 1)];
                // The reference stays valid while cells are written, because Value never resizes
                // the table.
                std::string& cell = values_.Value(i, entry);
                if (code == ywFldItemSalesDesc) {
                    if (name == "SalesDesc" || name == "ItemDesc") {
                        cell = Decode(child.content);
                    } else if (name == "SalesAndPurchase") {
                        cell = Decode(InnerOrEmpty(child.content, "SalesDesc"));
                    } else if (name == "SalesOrPurchase") {
                        cell = Decode(InnerOrEmpty(child.content, "Desc"));
                    }
                } else if (code == ywFldItemPrice) {
                    if (name == "SalesPrice") {
                        cell = Decode(child.content);
                    } else if (name == "SalesAndPurchase") {
                        cell = Decode(InnerOrEmpty(child.content, "SalesPrice"));
                    } else if (name == "SalesOrPurchase") {
                        // The optional tells a missing Price from an empty one. Without a Price
                        // the percentage is used: a PricePercent of 10 gives "10%", and with
                        // neither element the cell holds just "%".
                        const auto price = detail::InnerText(child.content, "Price");
                        cell = price ? Decode(*price) : Decode(InnerOrEmpty(child.content, "PricePercent")) + "%";
                    }
                } else if (code == ywFldItemType) {
                    // The first item type column was filled before the loop; this reaches any
                    // further column of the same code.
                    cell = type_value;
                } else if (code == ywFldFullName && list_type_ == ywListItems) {
                    // Whichever of the two comes later in the record stays. Name precedes
                    // FullName, so an item with both ends up with "Labour:Hour" rather than
                    // "Hour".
                    if (name == "FullName" || name == "Name") cell = Decode(child.content);
                } else if (const FieldElement* field = ElementOf(code); field && field->element == name) {
                    // The first position asking for this element takes it.
                    if (IsCustomField(code)) {
                        const std::string field_name = Decode(InnerOrEmpty(child.content, "DataExtName"));
                        // The value goes to the column of the matching name, which need not be
                        // column i. With names {Region, Tier}, a DataExtRet named Tier matches m =
                        // 1 and fills the ywFldCustom2 column. Names after the seventh have no
                        // code and are passed over.
                        for (std::size_t m = 0; m < custom_names.size() && m < custom_column.size(); ++m) {
                            // A zero column was not chosen, and writing to position 0 would raise
                            // the subscript error.
                            if (custom_names[m] == field_name && custom_column[m] != 0) {
                                values_.Value(custom_column[m], entry) =
                                    Decode(InnerOrEmpty(child.content, "DataExtValue"));
                            }
                        }
                    } else if (field->reference) {
                        cell = Decode(InnerOrEmpty(child.content, "FullName"));
                    } else {
                        cell = Decode(child.content);
                    }
                    break;
                }
            }
        }
    }
    count_ = k;
}

std::shared_ptr<yxListObject> ListEntries::GetFirst(std::int32_t max_returned) {
    const std::string list_name = ListName();
    Errors()->Clear();
    xmlBldr builder;
    builder.NewClear();
    // Every entry, inactive ones too: an edition that answers the active
    // entries alone refuses the query.
    const std::string request = list_name + "QueryRq";
    // The result is not used because "All" is sent either way; the call is made for the refusal it
    // can raise before sending.
    WritesActiveStatus("All", request, "ListEntries", builder.GateVersion());
    const std::string response = builder.XMLQuerySingleExecute(request, "All", "ActiveStatus", max_returned, 14);
    auto document = std::make_shared<platform::XmlDocument>();
    // The old page is emptied first, so a response that cannot be read leaves no entries and
    // GetNext returns null.
    page_.clear();
    position_ = 0;
    if (!document->LoadXml(response)) {
        Errors()->Add(kResponseUnreadable, "",
                      "The response of QuickBooks could not be read. " + document->LoadFailure().Describe());
    } else {
        // The root's first child is the message set, and its first child is the query response.
        // That element carries the status, and its children are the entries.
        const platform::XmlNode first = document->RootElement().Child(0).Child(0);
        detail::RecordRefusal(*Errors(), first);
        for (platform::XmlNode entry : first.ChildNodes()) page_.push_back(entry);
    }
    // The document is kept as a member alongside the nodes in page_ that were taken from it, so it
    // lasts as long as the page is being walked.
    page_document_ = std::move(document);
    count_ = static_cast<long>(page_.size());
    return GetNext();
}

std::shared_ptr<yxListObject> ListEntries::GetNext() {
    if (position_ >= static_cast<std::size_t>(std::max(count_, 0L))) return nullptr;
    // GetByActiveStatus sets the same count_ but loads no page. After a table read of 3 entries
    // and no GetFirst, position 0 is below the count yet page_ is empty, and the call ends here.
    if (position_ >= page_.size()) {
        RaiseObjectNotSet("ListEntries", "the page of entries (GetFirst has not loaded one)");
    }
    // Each entry is read as a customer record, whatever the list: the name
    // record reads the elements every list entry shares.
    std::shared_ptr<yxListObject> entry = std::make_shared<Customer>();
    entry->FromDom(page_[position_]);
    // Advanced only after the entry was read, so an exception in FromDom leaves the position on
    // the same entry.
    ++position_;
    return entry;
}

// --- TxnEntries ----------------------------------------------------------------------------

void TxnEntries::SetTxnType(std::int32_t txn_type) {
    // Checked before the assignment, so a refused value leaves the former type in place.
    if (txn_type != qbTxnBill && txn_type != qbTxnInvoice) Raise(ErrorId::EntryReaderUnsupported);
    txn_type_ = txn_type;
}

std::shared_ptr<yxErrors> TxnEntries::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

std::int32_t TxnEntries::GetAll(std::int32_t max_returned) {
    if (txn_type_ == 0) Raise(ErrorId::TxnTypeNotSet);
    // Only the id has an element: any other field is refused before the
    // request goes out.
    for (std::int32_t code : fields_) {
        if (code != ywFldTxnId) Raise(ErrorId::EntryReaderUnsupported, "TxnEntries:FieldTag");
    }
    // Cleared only after the type and fields were accepted, so a refused call keeps the errors of
    // the previous read.
    Errors()->Clear();
    const std::string name = EnumCodeToDescription(txn_type_, yweTxnType);
    const std::string request = name + "QueryRq";
    xmlBldr builder;
    builder.NewClear();
    builder.OpenAggregateOnly(request);
    if (max_returned > 0) builder.CreateElement("MaxReturned", std::to_string(max_returned));
    // The whole records come below qbXML 4.0 and on an edition whose
    // queries name no elements to return; the ids are cut out of them alike.
    const Amount version = builder.GateVersion();
    if (version >= Amount::FromWhole(4) && EditionQueriesTake("IncludeRetElement", version)) {
        // TxnID is named once per column, so Fields {5, 5} writes it twice.
        for (std::size_t i = 0; i < fields_.size(); ++i) builder.CreateElement("IncludeRetElement", "TxnID");
    }
    builder.EndAggregate(request);
    const std::string response = builder.XMLSendToQB();

    const std::string element = name + "QueryRs";
    const detail::RawQueryResponse raw = detail::ScanQueryResponse(response, element);
    RecordResponseStatus(*Errors(), raw, element);
    const long n = static_cast<long>(fields_.size());
    const long k = static_cast<long>(raw.records.size());
    values_ = FieldValueTable(n, k);
    for (long entry = 1; entry <= k; ++entry) {
        const std::string_view content = raw.records[static_cast<std::size_t>(entry - 1)].content;
        const auto id = detail::InnerText(content, "TxnID");
        // An entry without an id keeps its row, with empty cells, and still counts.
        if (!id || id->empty()) continue;
        // Every chosen field is the id by now, so all columns get the same text. It is unescaped
        // once, without a parse: "2-&amp;lt;" becomes "2-&lt;".
        for (long i = 1; i <= n; ++i) values_.Value(i, entry) = platform::Unescaped(*id);
    }
    count_ = k;
    return 0;
}

}  // namespace quadrel
