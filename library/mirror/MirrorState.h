// The database mirror's state of a thread, and what it needs of the
// connection layer above it.
//
// Between mirror calls the thread keeps: the database path of the latest
// call (the recursive update writes to it), the progress total and offset a
// client set for a running count over several documents, the cancel flag
// the client's progress handler set, the recursive-pass flag, the item table
// last stamped by the Update path, and the recursive update's reference
// lists. The settings a client makes are MirrorSettings.h.
//
// The mirror reads the company file's path and raises its progress event on
// the library's global connection object, which lives in the session layer
// above; that layer installs a MirrorHost at the library's load.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quadrel {

struct MirrorHost {
    // QBConnection.CompanyPath of the global connection object.
    std::function<std::string()> company_path;
    // QBConnection.RaiseRecordProcessed on the global connection object:
    // current record, record count, cancel flag (the handler may set it).
    std::function<void(std::int32_t&, std::int32_t&, bool&)> report_progress;
};
void SetMirrorHost(MirrorHost host);
const MirrorHost& CurrentMirrorHost();

// An ordered set of keys, each held once without regard to letter case.
class UniqueKeys {
public:
    // AddUniqueKey: adds `key` unless it is held.
    void Add(std::string_view key);
    const std::vector<std::string>& Keys() const noexcept { return keys_; }
    bool Empty() const noexcept { return keys_.empty(); }

private:
    std::vector<std::string> keys_;
    std::unordered_set<std::string> folded_;
};

// The recursive update's lists of the records written ones refer to.
struct ReferenceLists {
    UniqueKeys entities;  // "ListID:FullName" of customer and vendor references
    UniqueKeys items;     // ListID of item references
    UniqueKeys invoices;  // TxnID of invoices received payments are applied to
    UniqueKeys bills;     // TxnID of bills bill payments are applied to
    UniqueKeys sales_orders;
    UniqueKeys purchase_orders;
};

struct MirrorRunState {
    std::string saved_path;
    std::int32_t progress_total = 0;
    std::int32_t progress_offset = 0;
    bool cancel = false;
    bool recursive_pass = false;
    // An Update write of a table still empty runs as Overwrite; its records
    // are remembered for the recursive update all the same.
    bool update_written_whole = false;
    std::string last_stamped_item_table;
    // Made by DynUpdateInit; none before its first call.
    bool lists_made = false;
    ReferenceLists lists;
};

// The calling thread's mirror state.
MirrorRunState& MirrorRun() noexcept;

}  // namespace quadrel
