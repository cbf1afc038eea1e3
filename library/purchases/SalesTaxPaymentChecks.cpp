// Sales-tax payment checks: the check's field table, its lines and their
// read-only rules.
#include "library/purchases/SalesTaxPaymentChecks.h"

#include <string>

#include "library/engine/MarkDirty.h"
#include "library/framework/Errors.h"
#include "library/purchases/AmountInWords.h"
#include "library/records/AddressField.h"

namespace quadrel {

// --- the lines ----------------------------------------------------------------------------

std::shared_ptr<yxErrors> salesTaxCheckLine::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

void salesTaxCheckLine::FromDom(platform::XmlNode node) {
    std::string buffer;
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "TxnLineID") {
            txn_line_id_ = child.Text();
        } else if (name == "ItemSalesTaxRef") {
            detail::ReadRef(sales_tax_item_, child);
        } else if (name == "Amount") {
            amount_ = ParseQbAmount(child.TextView(buffer));
        } else {
            IgnoreUnknownElement("SalesTaxPaymentCheckLine", name);
        }
    }
    state_ = ywObjectStateClean;
}

bool salesTaxCheckLine::ValidateLine() {
    if (errors_) errors_->Clear();
    return true;
}

void salesTaxCheckLine::WriteSalesTaxCheckLine(xmlBldr&, bool) const {
    RaiseLibraryError("SalesTaxPaymentCheckLine", "Insert not supported");
}

std::shared_ptr<yxErrors> salesTaxCheckLines::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

void salesTaxCheckLines::Remove(long position) {
    MarkDirtyNewOnly(state_, true, "SalesTaxCheckLines");
    lines_.Remove(position);
}

void salesTaxCheckLines::AddParsedLine(platform::XmlNode node) {
    auto line = std::make_shared<salesTaxCheckLine>();
    line->FromDom(node);
    state_ = ywObjectStateClean;
    lines_.Add(std::move(line));
}

void salesTaxCheckLines::WriteLines(xmlBldr& builder, bool mod_mode) {
    long position = 0;
    for (const Entry& line : lines_) {
        line->SetKey(std::to_string(++position));
        line->WriteSalesTaxCheckLine(builder, mod_mode);
    }
}

// --- the check ------------------------------------------------------------------------------

std::span<const Field<SalesTaxPaymentCheck>> SalesTaxPaymentCheck::Fields() {
    using S = SalesTaxPaymentCheck;
    constexpr FieldGuard kReadOnly = FieldGuard::Flagged();
    static constexpr Field<S> kRows[] = {
        TxnIdRow<S>(),
        TimeCreatedRow<S>(),
        TimeModifiedRow<S>(),
        EditSequenceRow<S>(),
        {.element = "PayeeEntityRef", .slot = &S::payee_, .bodies = kParse, .setter = kReadOnly},
        TxnDateRow<S>(WriteWhen::NotEmpty, kReadOnly),
        {.element = "BankAccountRef", .slot = &S::account_, .bodies = kParse, .setter = kReadOnly},
        {.element = "Amount", .slot = &S::amount_, .bodies = kParse, .setter = kReadOnly},
        RefNumberRow<S>(kReadOnly),
        MemoRow<S>(kReadOnly),
        {"Address", &kAddressField<S, &S::address_>, kParse},
        {.element = "IsToBePrinted", .slot = &S::is_to_be_printed_, .bodies = kParse, .setter = kReadOnly},
    };
    return kRows;
}

std::span<const TxnLineElement> SalesTaxPaymentCheck::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {{"SalesTaxPaymentCheckLineRet", 0}};
    return kKinds;
}

std::string SalesTaxPaymentCheck::AmountAsString() const { return AmountInWords(amount_); }

std::shared_ptr<salesTaxCheckLines> SalesTaxPaymentCheck::Lines() {
    LoadLinesLate();
    return lines_.Lines();
}

}  // namespace quadrel
