// Auto-numbered adds: QuickBooks numbers a transaction itself when the add
// reaches it through its older request processor at qbXML 2.1.
//
// A collection whose kind numbers its adds (invoices, sales orders,
// purchase orders) sends the add of one member in two passes: first the
// add through the older processor, in a session of its own, written at
// qbXML 2.1 (so it leaves out every element of a later version) and
// numbered by QuickBooks; then, when that stored the transaction, a modify
// through the session's own processor at the session's version, which
// writes the remaining fields onto the transaction just made. The first
// pass travels on a builder with a route of its own (RequestRoute): the
// session record is never switched, and every other request, a lookup made
// while the first answer is read among them, goes through the session.
//
// The older processor is opened once per session, by its ProgID, and kept
// with its ticket in the session record (LegacyRequestProcessor,
// LegacyTicket) until the connection closes.
#pragma once

#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// True when the session's version allows auto-numbering (above qbXML 2.1).
bool AutoNumberingAvailable() noexcept;

// Opens the older processor of the session unless it is open: created by
// its ProgID ("qbxmlrp.requestprocessor"), OpenConnection with an empty
// application id and the application name of the connection, BeginSession
// on the company open in QuickBooks in mode 2 (do not care). A failure is
// raised and leaves the session without one.
void OpenLegacySession();

// The route of the first pass: the older processor and its ticket, the
// version text "2.1" (a version text with an edition prefix keeps its two
// letters: "CA8.0" gives "CA2.0"), every gate at qbXML 2.1. A kind qbXML
// 2.1 lacks names its first version in `kind_version` (sales orders: 3.0),
// which the route then declares and gates at ("CA3.0" stays "CA3.0").
// Raises when no older processor is open.
RequestRoute LegacyRoute(Amount kind_version = {});

}  // namespace quadrel
