// The record blocks and the id tables.
#include "sandbox/RecordStore.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace qbsandbox {

RecordStore::~RecordStore() {
    std::allocator<Record> room;
    // Only the first made_ places hold constructed records; the rest of the last block is raw
    // room, to be freed but not destroyed.
    for (std::size_t at = 0; at < made_; ++at) std::destroy_at(&blocks_[at / kBlock][at % kBlock]);
    for (Record* block : blocks_) room.deallocate(block, kBlock);
}

Record& RecordStore::Make() {
    // A block's room is taken whole and its records made one by one: the
    // room not yet used is not touched.
    if (made_ == blocks_.size() * kBlock) blocks_.push_back(std::allocator<Record>().allocate(kBlock));
    Record* record = std::construct_at(&blocks_[made_ / kBlock][made_ % kBlock]);
    // Numbers start at 1, so a record sits at index seq - 1: number 4097 is blocks_[1][0].
    record->seq = ++made_;
    ++live_;
    return *record;
}

void RecordStore::Drop(Record& record) {
    const std::uint64_t seq = record.seq;
    // Clearing kind hides the record from BySeq and ForEach. It also clears the id, so an IdTable
    // holding the record must Erase it first.
    record = Record{};
    record.seq = seq;
    --live_;
}

Record* RecordStore::BySeq(std::uint64_t seq) const {
    if (seq == 0 || seq > made_) return nullptr;
    Record& record = blocks_[(seq - 1) / kBlock][(seq - 1) % kBlock];
    return record.kind != nullptr ? &record : nullptr;
}

std::size_t IdTable::SlotOf(std::string_view id, std::size_t hash) const {
    std::size_t at = hash & Mask();
    // Ends because the table is never more than half full; needs a table with slots.
    while (slots_[at].record != nullptr && (slots_[at].hash != hash || slots_[at].record->id != id)) {
        at = (at + 1) & Mask();
    }
    return at;
}

Record* IdTable::Find(std::string_view id) const {
    if (size_ == 0) return nullptr;
    return slots_[SlotOf(id, TextHash{}(id))].record;
}

void IdTable::Put(Record& record) {
    // Must come before SlotOf: a rebuild moves the slots.
    Reserve(size_ + 1);
    const std::size_t hash = TextHash{}(record.id);
    Slot& slot = slots_[SlotOf(record.id, hash)];
    if (slot.record == nullptr) ++size_;
    slot = {hash, &record};
}

void IdTable::Erase(const Record& record) {
    if (size_ == 0) return;
    std::size_t hole = SlotOf(record.id, TextHash{}(record.id));
    // The id may be absent, or held by a record Put later.
    if (slots_[hole].record != &record) return;
    slots_[hole] = {};
    --size_;
    // The records after the hole that their probe would no longer reach
    // move back into it (linear probing keeps no markers of removals).
    for (std::size_t at = (hole + 1) & Mask(); slots_[at].record != nullptr; at = (at + 1) & Mask()) {
        const std::size_t home = slots_[at].hash & Mask();
        // With 16 slots, hole 14 and at 1, homes 15, 0 and 1 stay reachable; home 14 does not, so
        // that record moves.
        const bool reachable = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (reachable) continue;
        slots_[hole] = slots_[at];
        slots_[at] = {};
        hole = at;
    }
}

void IdTable::Reserve(std::size_t count) {
    if (count * 2 <= slots_.size()) return;
    // Eight records fit 16 slots; the ninth asks for 18 and gets 32.
    Rebuild(std::bit_ceil(std::max<std::size_t>(count * 2, 16)));
}

void IdTable::Rebuild(std::size_t slots) {
    std::vector<Slot> old(slots);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.record == nullptr) continue;
        // Ids are already distinct, so the first free slot will do.
        std::size_t at = slot.hash & Mask();
        while (slots_[at].record != nullptr) at = (at + 1) & Mask();
        slots_[at] = slot;
    }
}

}  // namespace qbsandbox
