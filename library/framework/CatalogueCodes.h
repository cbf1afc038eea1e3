// The codes the library's own code compares, named: the object types
// (ywEnumListObjectType), the item types (qbEnumItemType), the account
// types, the list types (ywEnumListType), the transaction types
// (qbEnumTxnType) and the report fields (qbEnumReportFields) of the
// enumeration catalogue, each enumerator made from its row of
// EnumCatalogue.def, and the reports (qbEnumReports), each made from its row
// of ReportCatalogue.def, so a code and its catalogue text have one home.
//
// The enumerations are plain (unscoped) enums over std::int32_t, as the
// interface's enumerations are: the records keep the codes as numbers and
// compare them with these names. A code the library uses that is not a
// catalogue value stands after the rows.
#pragma once

#include <cstdint>

namespace quadrel {

enum ywEnumListObjectType : std::int32_t {
#define QUADREL_OBJECT_TYPE(code, name, description) ywObjectType##name = code,
#define QUADREL_TAGGED_OBJECT_TYPE(code, name, description, element_text) ywObjectType##name = code,
#include "library/framework/EnumCatalogue.def"
    // The unit-of-measure sets have an object type but no catalogue value:
    // the catalogue's positions are visible to clients and stay as they are.
    ywObjectTypeUnitOfMeasureSet = 70,
};

enum qbEnumItemType : std::int32_t {
#define QUADREL_ITEM_TYPE(code, name, description) qbItem##name = code,
#include "library/framework/EnumCatalogue.def"
    qbItemEmpty = 99,  // no item: a line without one, an item of no known kind
};

// True for the twelve kinds of item of the catalogue (not qbItemEmpty).
constexpr bool IsCatalogueItemType(std::int32_t code) noexcept {
    switch (code) {
#define QUADREL_ITEM_TYPE(code, name, description) case qbItem##name:
#include "library/framework/EnumCatalogue.def"
            return true;
        default:
            return false;
    }
}

enum ywEnumAccountType : std::int32_t {
#define QUADREL_ACCOUNT_TYPE(code, name, description) ywAccountType##name = code,
#include "library/framework/EnumCatalogue.def"
};

// The lists a reference points into and the company root files its
// collections under.
enum ywEnumListType : std::int32_t {
#define QUADREL_LIST_TYPE(code, name, description) ywList##name = code,
#include "library/framework/EnumCatalogue.def"
    // Lists without a catalogue value (their position would be visible to
    // clients): the unit-of-measure sets and the inventory sites.
    ywListUnitOfMeasures = 56,
    ywListInventorySites = 57,
};

// The kinds of transaction of the reports' and the templates' filters and
// of the deposits' sources (qbTxnAll: every kind).
enum qbEnumTxnType : std::int32_t {
#define QUADREL_TXN_TYPE(code, name, description) qbTxn##name = code,
#include "library/framework/EnumCatalogue.def"
};

// The reports a Report asks for (its BaseReport), by code.
enum qbEnumReports : std::int32_t {
#define QUADREL_REPORT(code, name, description, type, group, flags, element_text) qbRpt##name = code,
#include "library/framework/ReportCatalogue.def"
};

// The columns a report is asked for (a column header's Field).
enum qbEnumReportFields : std::int32_t {
#define QUADREL_REPORT_FIELD(code, name, description) qbFld##name = code,
#include "library/framework/EnumCatalogue.def"
};

}  // namespace quadrel
