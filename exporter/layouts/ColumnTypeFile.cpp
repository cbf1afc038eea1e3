// Writing the shipped column-type file from the layout tables.
#include "exporter/layouts/ColumnTypeFile.h"

#include <array>
#include <unordered_set>

#include "exporter/layouts/LayoutCatalogue.h"
#include "platform/text/CaseFold.h"

namespace tessaly::layouts {
namespace {

// The columns the grid treats as numbers, compared without regard to case.
constexpr std::array<std::string_view, 10> kAmountTitles = {
    "Applied To Invoice Amount", "Applied To Invoice Disc Amount",
    "TxnExpLine Amount",         "txnItemLine Cost",
    "txnItemLine Amount",        "TxnLine Cost",
    "TxnLine Amount",            "Subtotal",
    "SalesTaxTotal",             "BalanceRemaining",
};

}  // namespace

// The whole title must match an entry, ignoring case: "SubTotal" matches "Subtotal" and gives 5,
// while plain "Amount" matches no entry and gives 0.
int ShippedColumnType(std::string_view title) noexcept {
    for (std::string_view amount : kAmountTitles) {
        if (platform::EqualsNoCase(title, amount)) return kNumberType;
    }
    return kNoParticularType;
}

std::string ColumnTypeFileText() {
    std::string text;
    for (const ExportLayout& entry : Catalogue()) {
        // Starts empty for each export type, so a title shared by two types gets a line under
        // both.
        std::unordered_set<std::string> written;
        for (const ColumnRow& row : entry.columns) {
            if (row.customFields) continue;
            // insert reports false for a folded title already written, so the first spelling in
            // table order is the one kept.
            if (!written.insert(platform::FoldCase(row.title)).second) continue;
            // Fields go out unquoted, so a title containing a comma would break the three-field
            // form.
            text.append(entry.exportType).append(",").append(row.title).append(",");
            text.append(std::to_string(ShippedColumnType(row.title))).append("\r\n");
        }
    }
    return text;
}

}  // namespace tessaly::layouts
