// Layout context from the window's state, and the layout put into the grid.
#include "exporter/program/LayoutBridge.h"

namespace tessaly {

// Carries state both ways between the main window and the layout engine. LayoutContextFor copies
// the choices, run options and session facts into a context of its own, and ApplyLayout writes a
// finished layout into the grid, the choices and the captions. Neither function keeps anything
// between calls.
LayoutContext LayoutContextFor(const ExportChoices& choices, const RunOptions& options,
                               const SessionInfo& session, const CustomFieldTable& customFields) {
    LayoutContext context;
    context.exportType = choices.ExportType();
    context.suppressLines = choices.Suppress();
    context.selectedOption = static_cast<int>(choices.Filter());
    context.edition.versionText = session.qbxmlVersion;
    context.edition.versionNumber = session.versionNumber;
    context.edition.country = GetCountry(session);
    context.multiCurrency = options.MultiCurrencyOn;
    context.unitsOfMeasure = options.UnitsOfMeasureOn;
    context.inventorySites = options.MultiLocationInventoryOn;
    context.showEmail = options.ShowEmail;
    context.showTemplate = options.ShowTemplate;
    context.showCustomerMessage = options.ShowCustomerMessage;
    context.userFieldsOn = options.UserFieldsOn;
    context.userFieldCount = options.UserFieldCount;
    context.customFieldsEnabled = options.CustomFieldsEnabled;
    // With custom fields switched off the list stays empty, even if the table has entries.
    if (options.CustomFieldsEnabled) {
        context.customFields.reserve(customFields.Entries().size());
        for (const CustomFieldEntry& entry : customFields.Entries()) {
            context.customFields.push_back({entry.ownerWord, entry.name});
        }
    }
    return context;
}

void ApplyLayout(const GridLayout& layout, ExportGrid& grid, ExportChoices& choices,
                 LayoutCaptions& captions) {
    grid.Clear();
    // A layout without columns still leaves the grid one column wide; the loop below then sets no
    // title or key.
    grid.SetColumnCount(layout.columns.empty() ? 1 : layout.columns.size());
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const LayoutColumn& column = layout.columns[c];
        grid.SetTitle(c, column.title);
        grid.SetKey(c, column.key);
        // A column without a type of its own is left with whatever type the cleared grid gives it.
        if (column.dataType) grid.SetDataType(c, *column.dataType);
    }

    choices.filterOptionZeroCaption = layout.option0Caption;
    choices.includeAccountNumberVisible = layout.showIncludeAcctNo;
    choices.filterTab = layout.filterTab;
    captions.from = layout.fromCaption;
    captions.to = layout.toCaption;

    const LayoutFilter& filter = layout.filter;
    // The filter's members are optional, and each test asks whether a value is present, not
    // whether it is true. An absent one leaves its control alone, while a present false still
    // disables or unticks it. The captions and the tab above are overwritten every time.
    if (filter.select) choices.ChooseFilter(static_cast<FilterOption>(*filter.select));
    if (filter.option0Enabled) choices.SetFilterEnabled(FilterOption::RefNo, *filter.option0Enabled);
    if (filter.option1Enabled) choices.SetFilterEnabled(FilterOption::Date, *filter.option1Enabled);
    if (filter.suppressTicked) choices.SetSuppress(*filter.suppressTicked);
    if (filter.suppressEnabled) choices.suppressEnabled = *filter.suppressEnabled;
}

}  // namespace tessaly
