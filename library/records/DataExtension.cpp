// Custom-field values: kinds and text forms by data type, the value's
// requests and the collection's lookup and commit.
#include "library/records/DataExtension.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "library/engine/ListEngine.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/CommitStatus.h"
#include "library/records/DataExtensionDefinition.h"

namespace quadrel {
namespace {

// Converts custom-field values between the kinds their data types call for, writes changed ones as
// add, modify or delete requests and reads the answers back. A value holds a present and a saved
// content; comparing them, together with a stored state, decides whether and how it is written.
// The collection finds values by name and creates missing ones with the help of the company's
// definitions. Commit stamps the owner on the values, sends the changes in one request with
// positions as request ids, and matches the responses by those ids, so members must keep their
// places until the responses are processed.
[[noreturn]] void UnknownDataType(std::int32_t data_type) {
    RaiseLibraryError(DataExtension::kSource, "Unknown Data Type: " + std::to_string(data_type));
}

// Relies on the data type codes being contiguous from INTTYPE to STR1024TYPE.
void CheckDataType(std::int32_t data_type) {
    if (data_type < qbDataExtTypeINTTYPE || data_type > qbDataExtTypeSTR1024TYPE) UnknownDataType(data_type);
}

// Strips spaces at both ends, then demands that the whole rest is one number: " 12.5 " gives 12.5,
// while "1,234", "12 kg" and an empty text raise a type mismatch. The decimal sign is a point
// whatever the locale, and a leading plus is refused.
double ParseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) throw TypeMismatch(text);
    return value;
}

// The number a value holds; text must read as one; nothing is 0.
double AsNumber(const DataExtVariant& v) {
    struct Visitor {
        double operator()(std::monostate) const { return 0; }
        double operator()(std::int32_t n) const { return n; }
        double operator()(Amount a) const { return a.ToDouble(); }
        double operator()(double d) const { return d; }
        double operator()(OleDate d) const { return d.Days(); }
        double operator()(const std::string& s) const { return ParseNumber(s); }
    };
    return std::visit(Visitor{}, v);
}

// Rounds before the range check, so 2147483647.4 still fits and 2147483647.6 overflows. In the
// default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int32_t ToInt32(double d) {
    const double r = std::nearbyint(d);
    if (r > 2147483647.0 || r < -2147483648.0) throw Overflow(std::to_string(d));
    return static_cast<std::int32_t>(r);
}

std::string NumberText(double d) {
    char buffer[40];
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads "0.3"; trailing zeros go
    // too, and 12.50 reads "12.5". The longest result fits the buffer well.
    std::snprintf(buffer, sizeof buffer, "%.15g", d);
    return buffer;
}

std::string AsText(const DataExtVariant& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int32_t n) const { return std::to_string(n); }
        std::string operator()(Amount a) const { return NumberText(a.ToDouble()); }
        std::string operator()(double d) const { return NumberText(d); }
        std::string operator()(OleDate d) const { return FormatQbDate(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, v);
}

// A date passes through and a text is parsed as a date and time. Other kinds are taken as a day
// count, so nothing becomes day 0.
OleDate AsDate(const DataExtVariant& v) {
    if (const auto* d = std::get_if<OleDate>(&v)) return *d;
    if (const auto* s = std::get_if<std::string>(&v)) return ParseQbDateTime(*s);
    return OleDate(AsNumber(v));
}

// "value set": the argument in the data type's kind.
DataExtVariant ConvertSet(std::int32_t data_type, const DataExtVariant& v) {
    // An unset argument does not stay unset: it becomes 0 in the numeric types, day 0 for a date
    // and an empty text in the text types. DataExtValuesEqual treats all of these as equal to
    // nothing.
    switch (data_type) {
        case qbDataExtTypeINTTYPE: return ToInt32(AsNumber(v));
        case qbDataExtTypeAMTTYPE: return Amount::FromDouble(AsNumber(v));
        case qbDataExtTypePRICETYPE:
        case qbDataExtTypeQUANTYPE:
        case qbDataExtTypePERCENTTYPE: return AsNumber(v);
        case qbDataExtTypeDATETIMETYPE: return AsDate(v);
        case qbDataExtTypeSTR255TYPE:
        case qbDataExtTypeSTR1024TYPE: return AsText(v);
        default: UnknownDataType(data_type);
    }
}

// "text read": a text of QuickBooks (or of the caller) in the type's kind.
DataExtVariant ConvertText(std::int32_t data_type, std::string_view text) {
    switch (data_type) {
        // Goes through a double, so "12.4" is accepted for an integer field and stored as 12.
        case qbDataExtTypeINTTYPE: return ToInt32(ParseNumber(text));
        case qbDataExtTypeAMTTYPE: return ParseQbAmount(text);
        case qbDataExtTypePRICETYPE: return ParseQbPercent(text);
        case qbDataExtTypeQUANTYPE:
        case qbDataExtTypePERCENTTYPE: return ParseNumber(text);
        case qbDataExtTypeDATETIMETYPE: return ParseQbDateTime(text);
        case qbDataExtTypeSTR255TYPE:
        case qbDataExtTypeSTR1024TYPE: return std::string(text);
        default: UnknownDataType(data_type);
    }
}

// The text of DataExtValue, in an add and a modify alike: prices,
// quantities and percentages with the five decimals qbXML carries, from the
// number as set or read, not first cut to a single or to four decimals
// (12.345678 would go back as 12.3457 in a modify).
std::string RequestText(std::int32_t data_type, const DataExtVariant& v) {
    switch (data_type) {
        // Each case converts again instead of assuming that the held kind matches the data type;
        // an unset value would be written as 0 here.
        case qbDataExtTypeINTTYPE: return std::to_string(ToInt32(AsNumber(v)));
        case qbDataExtTypeAMTTYPE: return FormatQbAmount(Amount::FromDouble(AsNumber(v)));
        case qbDataExtTypePRICETYPE:
        case qbDataExtTypeQUANTYPE:
        case qbDataExtTypePERCENTTYPE: return FormatQbFixed5(AsNumber(v));
        // Just the date part goes into the request.
        case qbDataExtTypeDATETIMETYPE: return FormatQbDate(AsDate(v).DateOnly());
        case qbDataExtTypeSTR255TYPE:
        case qbDataExtTypeSTR1024TYPE: return AsText(v);
        default: UnknownDataType(data_type);
    }
}

bool IsTextKind(const DataExtVariant& v) { return std::holds_alternative<std::string>(v); }

// The owner kinds whose values name a list record.
bool IsListOwner(std::int32_t owner_type) {
    switch (owner_type) {
        case ywObjectTypeAccount: case ywObjectTypeCustomer: case ywObjectTypeVendor: case ywObjectTypeOtherName:
        case ywObjectTypeEmployee: case ywObjectTypeItem:
            return true;
        default:
            return false;
    }
}

// Every kind of item owns its custom fields as an item.
bool IsItemKind(std::int32_t object_type) {
    switch (object_type) {
        // An item kind missing from this list would keep its own code, fail IsListOwner and have
        // its requests written in the transaction form.
        case ywObjectTypeItemService: case ywObjectTypeItemInventory: case ywObjectTypeItemNonInventory:
        case ywObjectTypeItemOtherCharge: case ywObjectTypeItemSubtotal: case ywObjectTypeItemGroup:
        case ywObjectTypeItemDiscount: case ywObjectTypeItemPayment: case ywObjectTypeItemSalesTax:
        case ywObjectTypeItemSalesTaxGroup: case ywObjectTypeItemInventoryAssembly: case ywObjectTypeItemFixedAsset:
            return true;
        default:
            return false;
    }
}

// The company's definitions for an owner id: CustomFields for "0", else
// ApplicationFields; null without a company root.
std::shared_ptr<DataExtensionDefinitions> CompanyDefinitions(bool public_fields) {
    const auto& company = Session().CompanyRoot;
    if (!company) return nullptr;
    // The cast is unchecked, so the collections under both names must be DataExtensionDefinitions.
    return std::static_pointer_cast<DataExtensionDefinitions>(
        company->CollectionNamed(public_fields ? "CustomFields" : "ApplicationFields"));
}

}  // namespace

// Decides both whether a value changed and whether it is empty. Two texts must match exactly; a
// text against a number is compared as a number, so "12.50" equals 12.5, and a text that is no
// number is simply unequal. Nothing equals an empty text and also a numeric 0.
bool DataExtValuesEqual(const DataExtVariant& a, const DataExtVariant& b) {
    if (IsTextKind(a) || IsTextKind(b)) {
        if (IsTextKind(a) && IsTextKind(b)) return std::get<std::string>(a) == std::get<std::string>(b);
        const DataExtVariant& text = IsTextKind(a) ? a : b;
        const DataExtVariant& other = IsTextKind(a) ? b : a;
        if (std::holds_alternative<std::monostate>(other)) return std::get<std::string>(text).empty();
        try {
            return AsNumber(text) == AsNumber(other);
        } catch (const Error&) {
            return false;
        }
    }
    // Texts were dealt with above, so neither conversion can raise a type mismatch here.
    const double x = AsNumber(a), y = AsNumber(b);
    if (a.index() == b.index() || std::holds_alternative<std::monostate>(a) ||
        std::holds_alternative<std::monostate>(b)) {
        return x == y;
    }
    // A decimal number against a fixed-point amount: equal at the amount's precision.
    return std::nearbyint(x * 10000.0) == std::nearbyint(y * 10000.0);
}

// --- DataExtension -------------------------------------------------------------------

ywEnumObjectState DataExtension::ObjectState() const {
    // The comparison comes before the stored state. A new value that is still empty is therefore
    // Clean and is not sent, and a changed value set back to its saved content is Clean again.
    if (DataExtValuesEqual(value_, saved_value_)) return ywObjectStateClean;
    return state_ == ywObjectStateNew ? ywObjectStateNew : ywObjectStateDirty;
}

std::shared_ptr<yxErrors> DataExtension::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

// Leaves the stored state alone; ObjectState notices the change by comparing with the saved value.
void DataExtension::SetValueAsString(std::string_view text) { value_ = ConvertText(data_type_, text); }

void DataExtension::SetValue(const DataExtVariant& value) {
    CheckDataType(data_type_);
    // Converts before touching any member, so an argument that cannot be converted leaves value
    // and state as they were.
    DataExtVariant converted = ConvertSet(data_type_, value);
    if (state_ != ywObjectStateNew) state_ = ywObjectStateDirty;
    value_ = std::move(converted);
}

void DataExtension::SetOriginalValue(std::string_view text) { saved_value_ = ConvertText(data_type_, text); }

bool DataExtension::CheckValue() {
    Errors()->Clear();
    return true;
}

// With both contents cleared the value counts as Clean until it is set again; new_state then
// decides whether that change goes out as an add or as a modify.
void DataExtension::ResetValue(ywEnumObjectState new_state) {
    value_ = {};
    saved_value_ = {};
    state_ = new_state;
}

// A numeric 0 counts as empty just as an empty text does, which makes XMLModify write a delete for
// it.
bool DataExtension::IsEmptyValue() const {
    CheckDataType(data_type_);
    return DataExtValuesEqual(value_, DataExtVariant{});
}

void DataExtension::FromDom(platform::XmlNode record) {
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view element = child.BaseName();
        if (element == "OwnerID") {
            owner_id_ = child.Text();
        } else if (element == "DataExtName") {
            name_ = child.Text();
        } else if (element == "DataExtType") {
            data_type_ = EnumStringToCode(child.Text(), yweDataExtDataTypes);
        } else if (element == "DataExtValue") {
            // Converts by the data type known at this point, so DataExtType must come before
            // DataExtValue in the record unless the type is already set.
            value_ = ConvertText(data_type_, child.Text());
            saved_value_ = value_;
        } else {
            IgnoreUnknownElement(kSource, element);
        }
    }
    state_ = ywObjectStateClean;
}

// Names the owner in one of three forms: a list record by ListID, the company without an id, or a
// transaction by TxnID. Owner types that are neither a list kind nor the company take the
// transaction form.
void DataExtension::WriteOwnerElements(xmlBldr& b) const {
    if (IsListOwner(owner_type_)) {
        b.CreateElement("ListDataExtType", EnumCodeToXmlTag(owner_type_, yweObjectType));
        b.OpenAggregateOnly("ListObjRef");
        b.CreateElement("ListID", list_or_txn_id_);
        b.EndAggregate("ListObjRef");
    } else if (owner_type_ == ywObjectTypeCompany) {
        b.CreateElement("OtherDataExtType", "Company");
    } else {
        b.CreateElement("TxnDataExtType", EnumCodeToXmlTag(owner_type_, yweObjectType));
        b.CreateElement("TxnID", list_or_txn_id_);
        // Without a line id the value belongs to the transaction as a whole.
        if (!txn_line_id_.empty()) b.CreateElement("TxnLineID", txn_line_id_);
    }
}

std::int32_t DataExtension::XMLInsert(xmlBldr& b) {
    // The text is built before DataExtAdd is opened, so a failing conversion does not leave that
    // element half written.
    const std::string text = RequestText(data_type_, value_);
    b.OpenAggregateOnly("DataExtAdd");
    b.CreateElement("OwnerID", owner_id_);
    b.CreateElement("DataExtName", name_);
    WriteOwnerElements(b);
    b.CreateElement("DataExtValue", text);
    b.EndAggregate("DataExtAdd");
    return 0;
}

std::int32_t DataExtension::XMLModify(xmlBldr& b) {
    // Emptying a stored value deletes it: "Red" changed to "" goes out as DataExtDel with no
    // DataExtValue.
    const bool remove = IsEmptyValue();
    const std::string_view tag = remove ? "DataExtDel" : "DataExtMod";
    const std::string text = remove ? std::string() : RequestText(data_type_, value_);
    b.OpenAggregateOnly(tag);
    b.CreateElement("OwnerID", owner_id_);
    b.CreateElement("DataExtName", name_);
    WriteOwnerElements(b);
    if (!remove) b.CreateElement("DataExtValue", text);
    b.EndAggregate(tag);
    return 0;
}

void DataExtension::AppendRequest(xmlBldr& b, long request_id) {
    // By the value's own state, so that a change made through
    // SetValueAsString on a read value is written as a modify as well.
    const ywEnumObjectState state = ObjectState();
    if (state == ywObjectStateClean) return;
    const std::string id = std::to_string(request_id);
    if (state == ywObjectStateNew) {
        b.OpenAggregate("DataExtAddRq", "requestID", id);
        XMLInsert(b);
        b.EndAggregate("DataExtAddRq");
        return;
    }
    // Must use the same test as XMLModify, or the request element and the element inside it would
    // disagree.
    const std::string_view outer = IsEmptyValue() ? "DataExtDelRq" : "DataExtModRq";
    b.OpenAggregate(outer, "requestID", id);
    XMLModify(b);
    b.EndAggregate(outer);
}

// --- DataExtensions ------------------------------------------------------------------

DataExtensions::DataExtensions() : errors_(std::make_shared<yxErrors>()) {}

// Reaches values added from now on; those already held get the owner type in Commit.
void DataExtensions::SetOwnerType(std::int32_t object_type) {
    owner_type_ = IsItemKind(object_type) ? ywObjectTypeItem : object_type;
}

// Does not set a data type; Item by name does that from the definition, and a direct caller has to
// do it.
DataExtensions::Member DataExtensions::Add(std::string name) {
    auto value = std::make_shared<DataExtension>();
    value->SetOwnerType(owner_type_);
    value->SetOwnerId(owner_id_);
    value->SetName(name);
    members_.Add(value, name);
    return value;
}

DataExtensions::Member DataExtensions::Item(long position) {
    if (!ItemExists(position)) Raise(ErrorId::InvalidDataExtIndex);
    return members_.Item(position);
}

// A lookup that can add: a name not yet held is created on first use. Under owner id "0" a field
// without a definition is taken as a 255-character text, while under any other owner id a missing
// definition raises an error.
DataExtensions::Member DataExtensions::Item(std::string_view name) {
    if (const Member* held = members_.Find(name, std::nothrow)) return *held;
    const bool public_fields = owner_id_ == "0";
    const auto definitions = CompanyDefinitions(public_fields);
    const auto definition = definitions ? definitions->Find(name) : nullptr;
    if (!public_fields) {
        if (!definition) Raise(ErrorId::DataExtNotDefined);
        Member value = Add(std::string(name));
        value->SetDataType(definition->DataType());
        // Owner type -1 stands for any owner, so the assignment check is skipped for it.
        if (owner_type_ != -1 && !definition->AssignedTos()->Contains(owner_type_)) Raise(ErrorId::DataExtNotDefined);
        return value;
    }
    Member value = Add(std::string(name));
    value->SetDataType(definition ? definition->DataType() : qbDataExtTypeSTR255TYPE);
    value->SetObjectState(NewValueState());
    return value;
}

ywEnumObjectState DataExtensions::NewValueState() const {
    // A public value of an invoice (or of any owner, -1) is written as a
    // modify from the start.
    const bool modified_at_once = owner_id_ == "0" && (owner_type_ == -1 || owner_type_ == ywObjectTypeInvoice);
    // A Clean stored state makes the first change Dirty, not New. A public field set to "Red" thus
    // goes out as DataExtModRq for an invoice, but as DataExtAddRq for a customer.
    return modified_at_once ? ywObjectStateClean : ywObjectStateNew;
}

void DataExtensions::ClearValues() {
    const ywEnumObjectState state = NewValueState();
    // The members stay with their names and data types; just their contents and states are reset.
    for (const Member& value : members_) value->ResetValue(state);
}

// Gives the value and its saved copy the same text, so a loaded value does not count as a change.
// The Clean state set at the end makes a later change a modify, even when Item has just created
// the value as New.
void DataExtensions::LoadValue(std::string_view name, std::string_view text) {
    Member value = Item(name);
    value->SetValueAsString(text);
    value->SetOriginalValue(text);
    value->SetObjectState(ywObjectStateClean);
}

bool DataExtensions::HoldsChanges() const {
    for (const Member& value : members_) {
        // Goes by content, so a value changed and then changed back does not count.
        if (value->ObjectState() != ywObjectStateClean) return true;
    }
    return false;
}

bool DataExtensions::Validate() {
    errors_->Clear();
    for (const Member& value : members_) value->CheckValue();
    return true;
}

std::int32_t DataExtensions::Commit(std::string_view list_or_txn_id, std::string_view txn_line_id) {
    errors_->Clear();
    xmlBldr b;
    b.NewClear();
    for (const Member& value : members_) {
        // An id the value already has is kept, whereas the line id and the owner type below are
        // overwritten on each commit.
        if (value->ListOrTxnId().empty()) value->SetListOrTxnId(std::string(list_or_txn_id));
        value->SetTxnLineId(std::string(txn_line_id));
        value->SetOwnerType(owner_type_);
    }
    errors_->Clear();
    long counted = 0;
    for (long p = 1; p <= Count(); ++p) {
        DataExtension& value = *members_.Item(p);
        // Clears what an earlier commit recorded on the member, including members that are skipped
        // as Clean.
        value.CheckValue();
        if (value.ObjectState() == ywObjectStateClean) continue;
        // The position serves as request id, and skipped values leave gaps: with the second of
        // three values Clean, the ids are 1 and 3.
        value.AppendRequest(b, p);
        ++counted;
    }
    // Without changes no request is sent at all.
    if (counted > 0) {
        const XmlDom response = b.NewSendRequest();
        for (platform::XmlNode r : response->RootElement().Child(0).ChildNodes()) ProcessCommitResponse(r);
    }
    // Raised after all responses have been handled, so each member already carries its own
    // outcome. With ErrorMode on, recorded errors leave through here; a count above 0 is returned
    // just when it is off.
    detail::RaiseCommitOutcome(*errors_, b.ErrNumber(), b.ErrMsg(), DataExtension::kSource);
    return errors_->Count();
}

void DataExtensions::ProcessCommitResponse(platform::XmlNode response) {
    detail::ResponseStatus status = detail::ReadResponseStatus(response);
    constexpr std::string_view kPrefix = "QuickBooks error message: ";
    if (auto at = status.message.find(kPrefix); at != std::string::npos) {
        // Cuts the prefix and whatever stands before it, so the member's entry carries QuickBooks'
        // own words.
        status.message.erase(0, at + kPrefix.size());
    }
    // A response whose id matches no member is dropped without an entry.
    if (!ItemExists(status.request_id)) return;
    DataExtension& value = *members_.Item(status.request_id);
    // Any other code is a failure, including the -1 that stands for a missing or unreadable
    // status.
    if (status.code == 0) {
        value.FromDom(response.Child(0));
    } else {
        detail::RecordCommitFailure(*errors_, *value.Errors(), value.Name(), status);
    }
}

}  // namespace quadrel
