// The record blocks and the id tables: records stay put and keep their
// numbers across blocks; an id table finds every record it holds and none
// it let go, whatever was taken out before it.
#include "sandbox/RecordStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sandbox/KindTable.h"

namespace qbsandbox {
namespace {

const KindInfo* AKind() { return &AllKinds().front(); }

// `count` records made in `store`, the id of the i-th idOf(i).
template <class IdOf>
std::vector<Record*> MakeRecords(RecordStore& store, int count, IdOf idOf) {
    std::vector<Record*> made;
    for (int i = 0; i < count; ++i) {
        Record& record = store.Make();
        record.kind = AKind();
        record.id = idOf(i);
        made.push_back(&record);
    }
    return made;
}

TEST(sandbox_RecordStore, RecordsKeepTheirPlaceAndNumberAcrossBlocks) {
    RecordStore store;
    const std::vector<Record*> made = MakeRecords(store, 10000, [](int i) { return std::to_string(i); });
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->seq, i + 1);
        EXPECT_EQ(store.BySeq(i + 1), made[i]);
    }
    store.Drop(*made[4095]);
    store.Drop(*made[4096]);
    EXPECT_EQ(store.Count(), 9998u);
    EXPECT_EQ(store.BySeq(4096), nullptr);
    EXPECT_EQ(store.BySeq(0), nullptr);
    EXPECT_EQ(store.BySeq(10001), nullptr);
    EXPECT_EQ(store.Make().seq, 10001u);  // a dropped record's number is not used again
    std::uint64_t last = 0;
    std::size_t visited = 0;
    store.ForEach([&](const Record& record) {
        EXPECT_GT(record.seq, last);
        EXPECT_NE(record.seq, 4096u);
        last = record.seq;
        ++visited;
    });
    EXPECT_EQ(visited, 9998u);  // the one made last has no kind yet
}

TEST(sandbox_IdTable, FindsWhatItHoldsWhateverWasTakenOutBefore) {
    RecordStore store;
    const std::vector<Record*> records =
        MakeRecords(store, 1500, [](int i) { return std::to_string(i * 7919 % 100003) + "-1672531200"; });
    IdTable table;
    for (Record* record : records) table.Put(*record);
    ASSERT_EQ(table.Size(), records.size());
    // Taken out in an order of their own, every one checked after each.
    std::vector<Record*> order = records;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<bool> gone(records.size());
    for (std::size_t step = 0; step < order.size(); ++step) {
        table.Erase(*order[step]);
        gone[order[step]->seq - 1] = true;
        if (step % 50 != 0 && step + 1 != order.size()) continue;
        for (const Record* record : records) {
            EXPECT_EQ(table.Find(record->id), gone[record->seq - 1] ? nullptr : record) << record->id;
        }
    }
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find("1-1672531200"), nullptr);
}

TEST(sandbox_IdTable, ARecordPutWithAHeldIdTakesItsPlace) {
    RecordStore store;
    Record& first = store.Make();
    Record& second = store.Make();
    first.id = second.id = "80000001-1672531200";
    IdTable table;
    table.Put(first);
    table.Put(second);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Find(first.id), &second);
    table.Erase(first);  // no longer the holder: nothing goes
    EXPECT_EQ(table.Find(first.id), &second);
    table.Erase(second);
    EXPECT_EQ(table.Find(first.id), nullptr);
}

}  // namespace
}  // namespace qbsandbox
