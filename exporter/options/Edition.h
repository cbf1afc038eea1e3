// The edition of the open company, as the program tells it from its session.
//
// The program reads five facts of its QuickBooks session: the qbXML version
// text (with a "CA", "UK", "AU" or "OZ" prefix for foreign editions), the
// version number read from it, the host's country, the product name, and
// whether the edition keeps custom fields the program can read (QuickBooks'
// Australian edition at qbXML 6.0 has neither the definitions query nor
// custom fields in its list queries). From the first four it makes two
// tests, each afresh at every use:
//
// - the early foreign-edition test: the version text is exactly "AU3.0",
//   "UK3.0" or "CA3.0" (admits the switch "MULTICURRENCY" and, besides
//   qbXML 4.0, the custom-field load; the readers' tax and currency columns);
// - the non-US test: the text begins "UK", "AU" or "CA", or the version is
//   6.0 or more and the country is not "US" (the layouts of bills, checks
//   and card transactions, and the choice of their readers).
#pragma once

#include <string>

namespace tessaly {

struct SessionInfo {
    std::string qbxmlVersion;  // QBConnection.qbxmlVersion
    double versionNumber = 0;  // QBConnection.qbXMLVersionNumber
    std::string country;       // QBConnection.Country (the host's)
    std::string productName;   // QBConnection.ProductName
    bool customFields = true;  // the edition's definitions query and custom fields of its queries
};

// The country code of the open company: for a version text that begins with
// a digit, the host's country from version 6.0 on and "US" below; otherwise
// the first two characters of the version text.
std::string GetCountry(const SessionInfo& session);

bool IsEarlyForeignEdition(const SessionInfo& session);
bool IsNonUsEdition(const SessionInfo& session);

}  // namespace tessaly
