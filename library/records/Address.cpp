// The address record: its field table, parser, request writer and checks;
// a transaction's address made on first use.
#include "library/records/Address.h"

#include "library/engine/ListEngine.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {


// One field of the address: its qbXML element, the qbXML version its getter
// and setter need, whether an employee's address writes it, and its length
// check (none when `limit` is 0).
struct AddressRow {
    AddressPart part;
    std::string_view element;
    std::int16_t min_version;
    bool written_for_employee;
    std::size_t limit;
    ErrorId too_long;
    std::string_view finding_field;
};

// In request order. State, Country and the lines follow the order of the
// address aggregate; the state's element name depends on the edition.
constexpr AddressRow kRows[] = {
    {AddressPart::Line1, "Addr1", 0, true, 41, ErrorId::AddressLineTooLong, "Line1"},
    {AddressPart::Line2, "Addr2", 0, true, 41, ErrorId::AddressLineTooLong, "Line2"},
    {AddressPart::Line3, "Addr3", 0, false, 41, ErrorId::AddressLineTooLong, "Line3"},
    {AddressPart::Line4, "Addr4", 2, false, 41, ErrorId::AddressLineTooLong, "Line4"},
    {AddressPart::Line5, "Addr5", 6, false, 0, ErrorId::AddressLineTooLong, ""},
    {AddressPart::City, "City", 0, true, 31, ErrorId::AddressCityTooLong, "City"},
    {AddressPart::State, "State", 0, true, 21, ErrorId::AddressStateTooLong, "State"},
    {AddressPart::PostalCode, "PostalCode", 0, true, 13, ErrorId::AddressPostalCodeTooLong, "Postal Code"},
    {AddressPart::Country, "Country", 0, false, 31, ErrorId::AddressCountryTooLong, "Country"},
    {AddressPart::Note, "Note", 6, false, 0, ErrorId::AddressLineTooLong, ""},
};

const AddressRow& RowOf(AddressPart part) { return kRows[static_cast<std::size_t>(part)]; }

// The field a response element fills; the three names of the state share one.
const AddressRow* RowOfElement(std::string_view element) {
    if (element == "Province" || element == "County") return &RowOf(AddressPart::State);
    for (const AddressRow& row : kRows) {
        if (row.element == element) return &row;
    }
    return nullptr;
}

// The element the state is written under in this session's edition: the
// British and Australian editions' county; from qbXML 6.0, whose
// definitions are one for every edition, their state as the US edition
// names it (a Canadian host's too), not County or Province, which those
// definitions lack and QuickBooks refuses. Canada's own definitions keep
// the province.
std::string_view StateElement() {
    const SessionState& s = Session();
    if (s.SessionVersion >= Amount::FromWhole(6)) return "State";
    if (s.IsUK || s.IsAU) return "County";
    if (s.IsNonUS) return "Province";
    return "State";
}

bool SessionAtLeast(std::int16_t version) { return Session().SessionVersion >= Amount::FromWhole(version); }

}  // namespace

std::shared_ptr<yxErrors> Address::Errors() {
    if (!errors_.Get()) errors_.Edit() = std::make_shared<yxErrors>();
    return errors_.Get();
}

bool Address::IsEmpty() const noexcept {
    for (const AddressRow& row : kRows) {
        if (row.part != AddressPart::Note && !Text(row.part).empty()) return false;
    }
    return true;
}

const std::string& Address::Get(AddressPart part) const {
    const AddressRow& row = RowOf(part);
    if (row.min_version > 0) RequireQbxmlVersion(row.min_version);
    return Text(part);
}

void Address::Set(AddressPart part, std::string value) {
    const AddressRow& row = RowOf(part);
    if (row.min_version > 0) RequireQbxmlVersion(row.min_version);
    if (part == AddressPart::Note || changes_refused_) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
    if (state_ != ywObjectStateNew) state_ = ywObjectStateDirty;
    Field(part) = SharedText(std::move(value));
}

void Address::ParseAddress(platform::XmlNode node) {
    ClearParts();
    std::string buffer;
    for (platform::XmlNode child : node.ChildNodes()) {
        const AddressRow* row = RowOfElement(child.BaseName());
        if (!row) {
            IgnoreUnknownElement(kClassName, child.BaseName());
            continue;
        }
        Field(row->part) = InternText(child.TextView(buffer));
    }
    state_ = ywObjectStateClean;
}

void Address::ParseNone() {
    ClearParts();
    state_ = ywObjectStateClean;
}

void Address::ClearParts() noexcept {
    // A new address has nothing to drop.
    for (SharedText& field : fields_) {
        if (!field.IsEmpty()) field = {};
    }
}

void Address::WriteAddressBody(xmlBldr& builder, bool with_fifth_line) {
    const bool employee = owner_type_ == ywObjectTypeEmployee;
    for (const AddressRow& row : kRows) {
        if (row.part == AddressPart::Note) continue;  // no request carries the note
        if (employee && !row.written_for_employee) continue;
        const std::string& value = Text(row.part);
        if (row.part == AddressPart::Line5) {
            if (with_fifth_line) builder.CreateElement(row.element, value, Amount::FromWhole(6));
        } else if (row.part == AddressPart::State) {
            builder.CreateElement(StateElement(), value);
        } else {
            builder.CreateElement(row.element, value);
        }
    }
}

bool Address::Validate() {
    yxErrors& errors = *Errors();
    errors.Clear();
    if (state_ == ywObjectStateClean) return true;
    for (const AddressRow& row : kRows) {
        if (row.limit == 0) continue;
        const std::string& value = Text(row.part);
        const bool line = row.part <= AddressPart::Line4;
        if (line && !value.empty() && value.front() == '\n') Field(row.part) = SharedText(value.substr(1));
        if (TextLength(Text(row.part)) > row.limit) errors.Add(row.too_long, std::string(row.finding_field));
    }
    return errors.Count() == 0;
}

bool Address::ValidateInto(std::string_view label, yxErrors& owner_errors) {
    const bool passed = Validate();
    for (const auto& entry : *Errors()) {
        owner_errors.Add(entry->Number(), entry->Field(), std::string(label) + " " + entry->Description());
    }
    return passed;
}

void Address::CopyAddress(Address& to) const {
    to.SetLine1(Text(AddressPart::Line1));
    to.SetLine2(Text(AddressPart::Line2));
    to.SetLine3(Text(AddressPart::Line3));
    if (SessionAtLeast(2)) to.SetLine4(Text(AddressPart::Line4));
    // The note is not copied: no request would carry it.
    if (SessionAtLeast(6)) to.SetLine5(Text(AddressPart::Line5));
    to.SetCity(Get(AddressPart::City));
    to.SetState(Get(AddressPart::State));
    to.SetPostalCode(Get(AddressPart::PostalCode));
    to.SetCountry(Get(AddressPart::Country));
}

// --- OwnedAddress ---------------------------------------------------------------------

const std::shared_ptr<Address>& OwnedAddress::Get() const {
    if (!address_) {
        address_ = std::make_shared<Address>();
        address_->SetOwnerType(owner_type_);
        address_->SetListOwned(false);
        if (stored_) address_->SetObjectState(ywObjectStateClean);
    }
    return address_;
}

ywEnumObjectState OwnedAddress::ObjectState() const noexcept {
    if (address_) return address_->ObjectState();
    return stored_ ? ywObjectStateClean : ywObjectStateNew;
}

void OwnedAddress::ParseNone() {
    if (address_) {
        address_->ParseNone();
    } else {
        stored_ = true;
    }
}

void OwnedAddress::MarkStored() noexcept {
    stored_ = true;
    if (address_ && address_->ObjectState() == ywObjectStateNew) address_->SetObjectState(ywObjectStateClean);
}

}  // namespace quadrel
