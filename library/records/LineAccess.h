// The library's way to the internal members of the lines of transactions
// (item, expense and journal lines, a payment's applications, the linked
// transactions) and of their lists: the owner's type, relay and header
// tax code handed down, the parse and writing of a line element and the
// checks of a commit. The owners' line sets are their friends; the rest
// of the library and its tests come through here. Not installed.
#pragma once

#include <cstdint>
#include <utility>

#include "library/records/AppliedTo.h"
#include "library/records/ExpenseLine.h"
#include "library/records/ItemLine.h"
#include "library/records/ItemLines.h"
#include "library/records/JournalEntryLine.h"
#include "library/records/LinkedTransaction.h"

namespace quadrel {

class LineAccess {
public:
    // The company settings the item line forms follow (txnItemLine).
    using ItemLineWriteContext = txnItemLine::WriteContext;
    // The most lines one allocation of item lines holds (txnItemLine).
    static constexpr std::uint8_t kMaxItemLineBlockPlace = txnItemLine::kMaxBlockPlace;

    // Each runs the member of its name on the line or list `l` with the
    // arguments after it.
    template <class L, class... A>
    static void SetOwnerType(L&& l, A&&... a) { l.SetOwnerType(std::forward<A>(a)...); }
    template <class L, class... A>
    static void SetEventSink(L&& l, A&&... a) { l.SetEventSink(std::forward<A>(a)...); }
    template <class L, class... A>
    static void SetHeaderTaxCode(L&& l, A&&... a) { l.SetHeaderTaxCode(std::forward<A>(a)...); }
    template <class L, class... A>
    static void SetBlockPlace(L&& l, A&&... a) noexcept { l.SetBlockPlace(std::forward<A>(a)...); }
    template <class L, class... A>
    static void SetObjectState(L&& l, A&&... a) noexcept { l.SetObjectState(std::forward<A>(a)...); }
    template <class L, class... A>
    static void AddParsedLine(L&& l, A&&... a) { l.AddParsedLine(std::forward<A>(a)...); }
    template <class L>
    static void ClearForParse(L&& l) noexcept { l.ClearForParse(); }
    template <class L, class... A>
    static void ReadJournalLine(L&& l, A&&... a) { l.ReadJournalLine(std::forward<A>(a)...); }
    template <class L, class... A>
    static void WriteJournalLine(L&& l, A&&... a) { l.WriteJournalLine(std::forward<A>(a)...); }
    template <class L, class... A>
    static void ReadLinkedTxn(L&& l, A&&... a) { l.ReadLinkedTxn(std::forward<A>(a)...); }
    template <class L, class... A>
    static void WriteLinkedTxn(L&& l, A&&... a) { l.WriteLinkedTxn(std::forward<A>(a)...); }
    template <class L, class... A>
    static void WriteItemLine(L&& l, A&&... a) { l.WriteItemLine(std::forward<A>(a)...); }
    template <class L, class... A>
    static void WriteLines(L&& l, A&&... a) { l.WriteLines(std::forward<A>(a)...); }
    template <class L>
    static bool ValidateLine(L&& l) { return l.ValidateLine(); }
    template <class L>
    static bool ValidateCredits(L&& l) { return l.ValidateCredits(); }
};

}  // namespace quadrel
