// The US sales tax of sales forms: the tax item a form takes, its rate,
// its taxable lines and the tax.
#include "sandbox/SalesTax.h"

#include <string>

#include "sandbox/Records.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

// Entries are matched by kind name, and TaxedFormOf hands out pointers into this table. An empty
// total, as for an invoice, makes ComputeSalesTax skip the total and leave the tax in
// SalesTaxTotal alone.
constexpr TaxedForm kTaxedForms[] = {
    {"Invoice", "Subtotal", ""},
    {"SalesReceipt", "Subtotal", "TotalAmount"},
    {"CreditMemo", "Subtotal", "TotalAmount"},
    {"Estimate", "Subtotal", "TotalAmount"},
    {"SalesOrder", "Subtotal", "TotalAmount"},
};

// The record a reference names in a name space.
const Record* Referenced(const Company& company, pugi::xml_node ref, std::string_view name_space) {
    return company.FindReferenced(ref, name_space);
}

// The match is exact: "True", "yes" or an empty text count as false.
bool IsTrue(std::string_view flag) { return flag == "true" || flag == "1"; }

// A code that resolves to no record counts as not taxable, so an unresolved reference never adds
// tax.
bool IsTaxableCode(const Record* code) { return code != nullptr && IsTrue(ChildText(code->node, "IsTaxable")); }

// The sales tax items a form's tax item stands for: itself, or a group's
// members.
template <class Visit>
void ForEachTaxItem(const Company& company, const Record* item, Visit visit) {
    // With no item nothing is visited, so the sums built in RateOf and TaxOf stay as they started.
    if (item == nullptr) return;
    if (item->kind->line_rule == LineRule::SalesTax) {
        visit(*item);
        return;
    }
    if (item->kind->line_rule != LineRule::SalesTaxGroup) return;
    for (pugi::xml_node member : item->node.children("ItemSalesTaxRef")) {
        const Record* tax = Referenced(company, member, "Item");
        // A member that resolves to nothing, or to another group, is skipped; groups are not
        // expanded more than one level deep.
        if (tax != nullptr && tax->kind->line_rule == LineRule::SalesTax) visit(*tax);
    }
}

bool IsTaxItem(const Record* item) {
    return item != nullptr &&
           (item->kind->line_rule == LineRule::SalesTax || item->kind->line_rule == LineRule::SalesTaxGroup);
}

Decimal TaxRateOf(const Record& tax) { return DecimalIn(tax.node, "TaxRate"); }

// A tax item's rate in percent: a sales tax item's own, a group's the sum
// of its items'.
Decimal RateOf(const Company& company, const Record* item) {
    Decimal rate;
    ForEachTaxItem(company, item, [&](const Record& tax) { rate += TaxRateOf(tax); });
    return rate;
}

}  // namespace

bool IsTaxableLine(const Company& company, pugi::xml_node line) {
    pugi::xml_node code = line.child("SalesTaxCodeRef");
    // The item is asked only when the line has no code element at all. A code element that
    // resolves to nothing makes the line non-taxable, whatever its item says.
    if (!code) {
        const Record* item = Referenced(company, line.child("ItemRef"), "Item");
        if (item == nullptr) return false;
        code = item->node.child("SalesTaxCodeRef");
    }
    return IsTaxableCode(Referenced(company, code, "SalesTaxCode"));
}

Money TaxOf(const Company& company, const Record* item, Money taxable) {
    Money tax;
    // Each member's tax becomes Money before it is added: 8 % and 1.5 % of 50.00 give 4.00 and
    // 0.75, so 4.75. Multiplying by RateOf instead can differ by a cent.
    ForEachTaxItem(company, item, [&](const Record& member) { tax += PercentOf(TaxRateOf(member), taxable); });
    return tax;
}

namespace {

// A customer whose tax code (the form's, else the customer's own) is not
// taxable pays no tax on any line; one without a code pays on the taxable
// lines.
bool IsCustomerTaxed(const Company& company, pugi::xml_node record) {
    pugi::xml_node code = record.child("CustomerSalesTaxCodeRef");
    if (!code) {
        const Record* customer = Referenced(company, record.child("CustomerRef"), "Entity");
        // Without a known customer, or without a code on form and customer, the lines' own codes
        // decide.
        if (customer == nullptr) return true;
        code = customer->node.child("SalesTaxCodeRef");
    }
    if (!code) return true;
    return IsTaxableCode(Referenced(company, code, "SalesTaxCode"));
}

// Calls `visit` with each item line of a form, the lines of a group one by
// one.
template <class Visit>
void ForEachItemLine(const KindInfo& kind, pugi::xml_node record, Visit visit) {
    for (pugi::xml_node line : record.children()) {
        const LineInfo* info = kind.LineByRet(line.name());
        if (info == nullptr) continue;
        if (info->child.empty()) {
            visit(line);
            continue;
        }
        // The name is copied to a string because pugixml takes a null-terminated one and a
        // string_view does not promise that.
        const std::string inner(info->child);
        for (pugi::xml_node member : line.children(inner.c_str())) visit(member);
    }
}

// Makes `name` a reference to `target` (its id and current full name).
void SetReference(const KindInfo& kind, pugi::xml_node record, const char* name, const Record& target) {
    pugi::xml_node ref = ElementBeforeLines(kind, record, name);
    // An existing reference is emptied first, so the new id and name replace the old ones instead
    // of following them.
    ref.remove_children();
    ref.append_child("ListID").text().set(target.id.c_str());
    ref.append_child("FullName").text().set(target.full_name.c_str());
}

}  // namespace

const TaxedForm* TaxedFormOf(const Company& company, const KindInfo& kind) {
    if (company.Country() != "US") return nullptr;
    for (const TaxedForm& form : kTaxedForms) {
        if (form.kind == kind.name) return &form;
    }
    return nullptr;
}

void FillLineTaxCodes(const Company& company, const KindInfo& kind, pugi::xml_node record) {
    ForEachItemLine(kind, record, [&](pugi::xml_node line) {
        if (line.child("SalesTaxCodeRef")) return;
        const Record* item = Referenced(company, line.child("ItemRef"), "Item");
        if (item == nullptr) return;
        const Record* code = Referenced(company, item->node.child("SalesTaxCodeRef"), "SalesTaxCode");
        // Where the item has no code that resolves, the line is left without one, and
        // IsTaxableLine then finds it not taxable.
        if (code == nullptr) return;
        pugi::xml_node ref = line.append_child("SalesTaxCodeRef");
        ref.append_child("ListID").text().set(code->id.c_str());
        ref.append_child("FullName").text().set(code->full_name.c_str());
    });
}

void TakeCustomerSalesTax(const Company& company, const KindInfo& kind, pugi::xml_node record) {
    const Record* customer = Referenced(company, record.child("CustomerRef"), "Entity");
    if (!record.child("ItemSalesTaxRef")) {
        const Record* item =
            customer != nullptr ? Referenced(company, customer->node.child("ItemSalesTaxRef"), "Item") : nullptr;
        // The company's default is tried only when the customer leads to no item. A customer
        // reference to an item of another kind blocks the default too, and the check below then
        // leaves the form without a tax item.
        if (item == nullptr) {
            const pugi::xml_node preferences = company.Preferences().child("SalesTaxPreferences");
            item = Referenced(company, preferences.child("DefaultItemSalesTaxRef"), "Item");
        }
        if (IsTaxItem(item)) {
            SetReference(kind, record, "ItemSalesTaxRef", *item);
        }
    }
    if (!record.child("CustomerSalesTaxCodeRef") && customer != nullptr) {
        if (const Record* code = Referenced(company, customer->node.child("SalesTaxCodeRef"), "SalesTaxCode")) {
            SetReference(kind, record, "CustomerSalesTaxCodeRef", *code);
        }
    }
    FillLineTaxCodes(company, kind, record);
}

void ComputeSalesTax(const Company& company, const TaxedForm& form, const KindInfo& kind, pugi::xml_node record,
                     Money taxable, bool recompute) {
    // Percentage and tax are kept or replaced together: if either is missing, both are worked out
    // again even when `recompute` is false.
    if (recompute || !record.child("SalesTaxPercentage") || !record.child("SalesTaxTotal")) {
        const Record* item = Referenced(company, record.child("ItemSalesTaxRef"), "Item");
        // A non-taxable customer zeroes only the tax. The percentage still shows the item's rate,
        // as in 8.00 with a tax of 0.00.
        const Money tax = IsCustomerTaxed(company, record) ? TaxOf(company, item, taxable) : Money();
        SetBeforeLines(kind, record, "SalesTaxPercentage", RateOf(company, item).PercentText());
        SetBeforeLines(kind, record, "SalesTaxTotal", tax.Text());
    }
    // The total is set on each call, also when the stored tax was kept, so it follows a changed
    // subtotal. This has to come after SalesTaxTotal is written, because AmountWithTax reads it
    // back from the record.
    if (!form.total.empty()) {
        SetBeforeLines(kind, record, std::string(form.total).c_str(), AmountWithTax(form, record).Text());
    }
}

Money AmountWithTax(const TaxedForm& form, pugi::xml_node record) {
    return AmountIn(record, std::string(form.subtotal).c_str()) + AmountIn(record, "SalesTaxTotal");
}

bool ChangesTaxBasis(pugi::xml_node body) {
    for (const char* basis : {"ItemSalesTaxRef", "CustomerRef", "CustomerSalesTaxCodeRef"}) {
        // Presence is enough: an element that repeats the stored value, or is empty, counts as a
        // change.
        if (body.child(basis)) return true;
    }
    return false;
}

}  // namespace qbsandbox
