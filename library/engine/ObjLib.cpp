// The shared parsing and writing helpers.
#include "library/engine/ObjLib.h"

#include <algorithm>
#include <array>

#include "library/engine/ListEngine.h"
#include "library/framework/Convert.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/xml/Escaping.h"

namespace quadrel {
namespace {

constexpr std::array<std::int32_t, 17> kTxnObjectTypes = {
    ywObjectTypeJournalEntry, ywObjectTypeBill, ywObjectTypeCheck, ywObjectTypePurchaseOrder,
    ywObjectTypeCreditCardCharge, ywObjectTypeCreditCardCredit, ywObjectTypeInvoice, ywObjectTypeSalesReceipt,
    ywObjectTypeCreditMemo, ywObjectTypeEstimate, ywObjectTypeReceivePayment, ywObjectTypeBillPayment,
    ywObjectTypeDeposit, ywObjectTypeCharge, ywObjectTypeInventoryAdjustment, ywObjectTypeSalesTaxPaymentCheck,
    ywObjectTypeSalesOrder
};


}  // namespace

// Not platform::Unescaped, which reads every reference XML defines: the
// commit responses' parts are read with these six alone, the five named
// entities (platform/xml/Escaping.h's) and "&#64;", which the request
// builder writes for "@". The shared cases of references run against both.
std::string XmlUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) break;
        out.append(text, pos, amp - pos);
        // The longest of the six is "&quot;".
        const std::string_view rest = text.substr(amp + 1, 5);
        const std::string_view name = rest.substr(0, rest.find(';'));
        const std::optional<char> named = name.size() < rest.size() ? platform::NamedEntity(name) : std::nullopt;
        if (named || (name == "#64" && name.size() < rest.size())) {
            out.push_back(named ? *named : '@');
            pos = amp + name.size() + 2;
        } else {
            out.push_back('&');
            pos = amp + 1;
        }
    }
    if (pos < text.size()) out.append(text, pos, std::string_view::npos);
    return out;
}

void XmlUnescapeArray(std::span<std::string> texts) {
    for (std::string& text : texts) text = XmlUnescape(text);
}

namespace {

// The set of `owner` the values of `owner_id` are filed under.
std::shared_ptr<yxDataExtValues> ValuesOfOwnerId(yxDataExtOwner& owner, std::string_view owner_id) {
    if (owner_id == "0") return owner.CustomFieldValues();
    if (owner.ObjectType() == ywObjectTypeCompany && Session().CompanyRoot) {
        return Session().CompanyRoot->CompanyApplicationFieldValues();
    }
    return owner.ApplicationFieldValues();
}

}  // namespace

void ReadDataExtRet(yxDataExtOwner& owner, platform::XmlNode node) {
    std::shared_ptr<yxDataExtValues> target;
    bool owner_read = false;
    std::string name;
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view element = child.BaseName();
        if (element == "OwnerID") {
            owner_read = true;
            target = ValuesOfOwnerId(owner, child.Text());
        } else if (element == "DataExtName") {
            name = child.Text();
        } else if (element == "DataExtType") {
            // The value's type comes from the definitions when it is made.
        } else if (element == "DataExtValue") {
            // Public custom fields may come without an owner id of their own.
            if (!owner_read) target = owner.CustomFieldValues();
            if (target) target->LoadValue(name, child.Text());
        } else {
            IgnoreUnknownElement("DataExtRet", element);
        }
    }
}

void ClearDataExtValues(yxDataExtOwner& owner) {
    for (const auto& values : {owner.CustomFieldValues(), owner.ApplicationFieldValues()}) {
        if (values) values->ClearValues();
    }
}

void ClearDataExtValuesIn(yxDataExtOwner& owner, platform::XmlNode record) {
    std::shared_ptr<yxDataExtValues> cleared[2];
    for (platform::XmlNode child : record.ChildNodes()) {
        if (child.BaseName() != "DataExtRet") continue;
        // As ReadDataExtRet files it: a value without an owner id is public.
        const platform::XmlNode owner_node = child.Child("OwnerID");
        const std::string owner_id = owner_node.Empty() ? std::string("0") : owner_node.Text();
        std::shared_ptr<yxDataExtValues> values = ValuesOfOwnerId(owner, owner_id);
        if (!values || values == cleared[0] || values == cleared[1]) continue;
        values->ClearValues();
        (cleared[0] ? cleared[1] : cleared[0]) = std::move(values);
    }
}

bool DataExtValuesChanged(yxDataExtOwner& owner) {
    for (const auto& values : {owner.CustomFieldValues(), owner.ApplicationFieldValues()}) {
        if (values && values->HoldsChanges()) return true;
    }
    return false;
}

bool IsTxnObjectType(std::int32_t object_type) noexcept {
    return std::find(kTxnObjectTypes.begin(), kTxnObjectTypes.end(), object_type) != kTxnObjectTypes.end();
}

void WriteIsTaxIncluded(xmlBldr& builder, bool flag) {
    const bool before_6 = builder.GateVersion() < Amount::FromWhole(6);
    builder.CreateElement(before_6 ? "AmountIncludesVAT" : "IsTaxIncluded", FormatBoolFlag(flag));
}

}  // namespace quadrel
