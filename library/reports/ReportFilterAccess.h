// The library's way to the internal members of a report's list filters
// that its tests reach: the emptying of one filter. Not installed: a
// client empties a report's filters all at once (rptFilters::Clear).
#pragma once

#include "library/reports/ReportFilters.h"

namespace quadrel {

class ReportFilterAccess {
public:
    // The filter's own Clear, the typed filters' included.
    static void Clear(rptListFilter& filter) { filter.Clear(); }
};

}  // namespace quadrel
