// The frame's steps that are the same for every reader.
#include "exporter/readers/ReaderFrame.h"

#include <algorithm>
#include <cctype>

#include "exporter/lookups/ReaderHelpers.h"
#include "library/items/Items.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/error/Error.h"
#include "platform/text/TextLines.h"

namespace tessaly::readers {

ReaderFacts FactsOf(const ReaderContext& context) {
    ReaderFacts facts{context};
    facts.linesShown = !context.choices.Suppress();
    const std::string_view prefix = std::string_view(context.session.qbxmlVersion).substr(0, 2);
    facts.nonUsTax = prefix == "UK" || prefix == "AU" || prefix == "CA";
    facts.earlyForeign = IsEarlyForeignEdition(context.session);
    return facts;
}

void DeferFailure(const ReaderFacts& facts, std::exception_ptr failure) noexcept {
    if (!facts.deferred) facts.deferred = std::move(failure);
}

void RaiseIfItemLookupRefused() {
    const auto items = quadrel::QuadrelGlobals::Items();
    RaiseUnlessNotFound(*items->Errors(), items->Descriptor().class_name);
}

std::string AccountCell(const ReaderFacts& facts, const std::string& fullName) {
    if (!facts.context.options.UseAccountNumbers) return fullName;
    const std::string& number = GetAccountNumber(facts.context.lookups.accounts, fullName);
    return number.empty() ? fullName : number;
}

std::string NameCurrency(const ReaderFacts& facts, std::string_view name) {
    const std::string& vendor = GetVendorCurrency(facts.context.lookups.vendors, name);
    if (!platform::TrimBlanks(vendor).empty()) return vendor;
    return GetCustomerCurrency(facts.context.lookups.customers, name);
}

void CheckLayout(const ReaderContext& context, std::string_view exportType, std::size_t ruleCount) {
    const GridLayout& layout = context.layout;
    bool fits = layout.exportType == exportType && layout.columns.size() == context.grid.ColumnCount();
    for (const LayoutColumn& column : layout.columns) fits = fits && (!column.row || *column.row < ruleCount);
    if (!fits) {
        throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, "Tessaly",
                             "The grid is not laid out for \"" + std::string(exportType) + "\" records");
    }
}

void ShowProgress(UserInterface& ui, long position, long count) {
    // Once per transaction: the text is put together in room kept for it.
    thread_local std::string text;
    text.assign("Loading ").append(std::to_string(position)).append(" of ").append(std::to_string(count));
    text.append(" transactions..");
    ui.SetStatus(text);
}

void RetitleTaxColumns(ExportGrid& grid) {
    if (const auto column = grid.FindColumn("SalesTaxPercentage")) grid.SetTitle(*column, "GST");
    if (const auto column = grid.FindColumn("SalesTaxTotal")) grid.SetTitle(*column, "PST");
}

bool CaseBlindLess(std::string_view a, std::string_view b) noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::string CustomFieldValue(quadrel::DataExtensions& values, const std::string& name) {
    // Item(name) would make a value the record does not carry: only read.
    if (!values.ItemExists(name)) return {};
    return CustomFieldCell(values.Item(name)->Value());
}

}  // namespace tessaly::readers
