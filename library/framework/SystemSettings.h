// The library's few reads of system settings, and its temporary keys.
//
// ReadIniValue reads one value of an INI file (QuickBooks' own settings file
// "qbw.ini" for the last open company). CommonAppDataPath is the common
// application-data folder, where the start-up puts the database log.
// NextPendingKey hands out the temporary collection keys that new customers
// and vendors carry until QuickBooks gives them a ListID; NextTemporaryTxnId
// the temporary ids and keys of new credit memos, journal entries and
// deposits.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quadrel {

// The value of `key` in `section` of the INI file at `file`, up to its first
// NUL; empty for a missing file, section or key and for an empty value.
std::string ReadIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key);

// The common application-data folder; empty when it is not known.
std::filesystem::path CommonAppDataPath() noexcept;

// "Pending1", "Pending2", ... counted per thread, never reused. Raises the
// platform's overflow error once the count would pass 2 147 483 647.
std::string NextPendingKey();

// `kind` followed by the next count of the thread's new transactions
// ("CreditMemo1", then "JournalEntry2", ...), one counter for every kind,
// never reused; the same overflow as NextPendingKey.
std::string NextTemporaryTxnId(std::string_view kind);

}  // namespace quadrel
