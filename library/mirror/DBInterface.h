// DBInterface: the mirror's public class, and the recursive update.
//
// A client hands the mirror a qbXML response document it holds
// (SendOutputToDB), with a running progress count over several documents,
// and drives a recursive update: while DatabaseRecursiveUpdates is on and
// the mirror writes in the Update mode, the record writers remember the
// objects the written records refer to (customers and vendors of customer
// and vendor references, items of item references, the invoices received
// payments are applied to, the bills bill payments are applied to, the sales
// and purchase orders records are linked to); DynProcessUpdates then fetches
// them through new collections of their kinds and writes them, in the
// ReSynch mode, to the database of the latest mirror call. Objects written
// so add nothing to the lists: the recursion is one level deep. A fetch
// QuickBooks refuses is written to the database log and added to the
// Errors of the company root's collection of its kind (QuadrelGlobals'
// Invoices, Customers ...); the pass goes on with the next fetch.
//
// Every instance acts on the thread's one state (MirrorState.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/xml/XmlDocument.h"

namespace quadrel {

class DBInterface {
public:
    // Starts new reference lists (while recursion is on and no pass runs).
    void DynUpdateInit();
    // Fetches and writes the remembered objects (while recursion is on,
    // the mode is Update and no pass runs). The mode reads ReSynch during
    // the pass; afterwards it is Update again and the pass is over, also
    // when a fetch raised.
    void DynProcessUpdates();
    bool DatabaseRecursiveUpdates() const;
    void SetDatabaseRecursiveUpdates(bool on);

    // Writes the response of `document` (its root's first message set's
    // first response) through the mirror into `mdb_path` ("ADOCON" or a
    // database file) for `table_name`. With `total_records` not 0, progress
    // counts from `current_record` + 1 of that total. `cancel_ret` tells
    // whether the client cancelled. A document without a response raises
    // before anything is written.
    void SendOutputToDB(const platform::XmlDocument& document, std::string_view mdb_path, std::string_view table_name,
                        std::int32_t total_records, std::int32_t current_record, bool& cancel_ret);
};

// --- the collectors the record writers call ----------------------------------

// The applied-to aggregate of a received payment ("receivepayment") or a
// bill payment ("billpaymentcheck", "billpaymentcreditcard"): its invoice
// or bill.
void CollectPaymentTargets(std::string_view table, platform::XmlNode applied_to);
// A linked transaction's TxnID and TxnType: a sales or purchase order.
void CollectLinkedOrders(std::string_view txn_id, std::string_view txn_type);
// Whether the collectors keep what records refer to now (an Update, or an
// Overwrite of a table still empty within one, after DynUpdateInit with
// recursive updates on), outside a recursive pass. The writers ask once per
// record.
bool CollectsReferences();
// A reference element of a record of `table` or of a line aggregate named
// `table`: customers and vendors, items.
void CollectReferencedEntities(std::string_view table, std::string_view element, platform::XmlNode reference);

}  // namespace quadrel
