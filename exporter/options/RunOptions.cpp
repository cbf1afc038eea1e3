// The company feature flags of the run options.
#include "exporter/options/RunOptions.h"

namespace tessaly {

void ApplyCompanyFeatures(RunOptions& options, double versionNumber, CompanyFeatures& company) {
    if (versionNumber >= 8.0) options.MultiCurrencyOn = company.IsMultiCurrencyOn();
    if (versionNumber >= 7.0 && company.HasActiveUnitOfMeasureSet()) options.UnitsOfMeasureOn = true;
    if (versionNumber >= 10.0 && company.IsMultiLocationInventoryAvailable()) {
        options.MultiLocationInventoryOn = company.IsMultiLocationInventoryEnabled();
    }
}

}  // namespace tessaly
