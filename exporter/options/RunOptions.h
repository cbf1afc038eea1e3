// The run options: the choices of a run that the main window's controls do
// not hold, that is the command-line switches and the features of the open
// company file.
//
// One record per run, owned by the main window. Every field starts false,
// empty or 0; the passes over the command line only ever set fields, and
// nothing clears a flag a switch has set. The layouts, the retrieval driver,
// the readers and the export writer read it.
//
// exporter/options/: the command line and the choices of a run: the
// command line (CommandLine) and its two passes (Switches), these run
// options, the main window's choices (ExportChoices), the export types
// (ExportType) and the edition of the open company (Edition). Like every
// folder of the exporter's core it uses platform/ and the core's other
// folders only: no Qt (the windows are exporter/ui/), and not the object
// library (the readers and the program reach it).
#pragma once

#include <optional>
#include <string>

#include "exporter/text/DateText.h"

namespace tessaly {

struct RunOptions {
    // First pass over the command line.
    bool DepositAbaEnabled = false;    // "DEPOSIT ABA": the list holds "Deposit ABA"
    bool OrrinthBillEnabled = false;   // "ORRINTH BILL": the list holds "Orrinth Bill"
    bool AutoRunMode = false;          // "AUTORUN": no questions, no dialogs
    bool ShowGroup = false;            // "SHOW_GROUP": group items as one row per member
    bool ShowEmail = false;            // "SHOW_EMAIL": the customer e-mail column
    bool ShowTemplate = false;         // "SHOW_TEMPLATE": the template column
    bool ShowCustomerMessage = false;  // "SHOW_CUSTOMER_MESSAGE"
    bool NoCrLf = false;               // "NO_CRLF": line feeds in cells become blanks
    bool IncludeInactive = false;      // "INCLUDE_INACTIVE": list exports with inactive records
    bool BillPayUseBillMemo = false;   // "BILLPAY_USE_BILLMEMO"
    bool UserFieldsOn = false;         // "USER_FIELDS=": user-defined columns
    int UserFieldCount = 0;            // 0 to 100 of them

    // Company features (and "MULTICURRENCY" on early foreign editions).
    bool MultiCurrencyOn = false;
    bool UnitsOfMeasureOn = false;
    bool MultiLocationInventoryOn = false;
    // Set after the second pass when the custom-field table was filled.
    bool CustomFieldsEnabled = false;

    // Second pass.
    std::string OutputFileName;  // "FILENAME": under AutoRunMode the only file name
    bool NoExcel = false;        // "NOEXCEL": the export never opens the file
    std::string PaidStatusFilter;  // "PAID", "UNPAID" or empty; replaced before each retrieval

    // Set by the retrieval driver before every retrieval.
    bool UseAccountNumbers = false;
    // The time the retrieval that filled the grid started, set when it ran
    // to its end and cleared when it failed: the export records it as the
    // start of the next "Since Last Export".
    std::optional<DateTime> RetrievalStart;
    // Set by the field map's OK, cleared by its Cancel.
    bool FieldsSelected = false;
};

// The largest number of user-defined columns.
inline constexpr int kMaxUserFields = 100;

// What the feature flags ask of the open company. Each question is asked
// only when the session's version admits the feature.
class CompanyFeatures {
public:
    virtual ~CompanyFeatures() = default;
    virtual bool IsMultiCurrencyOn() = 0;                  // Preferences.IsMultiCurrencyOn
    virtual bool HasActiveUnitOfMeasureSet() = 0;          // UnitOfMeasureSets.GetActive, Count > 0
    virtual bool IsMultiLocationInventoryAvailable() = 0;  // Preferences
    virtual bool IsMultiLocationInventoryEnabled() = 0;    // Preferences
};

// The company feature flags, right after the first connection: from qbXML
// 8.0 multicurrency, from 7.0 units of measure, from 10.0 inventory sites.
void ApplyCompanyFeatures(RunOptions& options, double versionNumber, CompanyFeatures& company);

}  // namespace tessaly
