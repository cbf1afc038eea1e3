// Where a company's records live and how they are found by id.
//
// A record is made once and stays where it was made until the company goes:
// the indexes hold plain pointers to it. Records are kept in blocks of many,
// numbered in the order they came (the file's first, then those added), so
// that a large company file is not a heap allocation per record. Each list
// (each transaction kind) finds its records by id through an IdTable: one
// open-addressed array of the records and their ids' hashes, the ids
// themselves read from the records.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qbsandbox {

struct KindInfo;

struct Record {
    pugi::xml_node node;
    const KindInfo* kind = nullptr;  // null once the record was removed
    std::uint64_t seq = 0;           // its place in the order records came, from 1
    std::string id;                  // ListID or TxnID
    std::string full_name;           // lists: as stored; transactions: empty
    std::string name_key;            // folded full name
    std::string order_key;           // position in its list's or its kind's order
    std::string ref_key;             // folded RefNumber
};

// Lets the indexes keyed by text be searched with a string_view.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

class RecordStore {
public:
    RecordStore() = default;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;
    ~RecordStore();

    // A new, empty record numbered after the last one made.
    Record& Make();
    // Empties a record and counts it gone; its number is not used again.
    void Drop(Record& record);
    Record* BySeq(std::uint64_t seq) const;
    std::size_t Count() const noexcept { return live_; }

    // Every record not dropped, in the order they were made.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (std::size_t at = 0; at < made_; ++at) {
            Record& record = blocks_[at / kBlock][at % kBlock];
            if (record.kind != nullptr) visit(record);
        }
    }

private:
    static constexpr std::size_t kBlock = 4096;
    std::vector<Record*> blocks_;  // kBlock records' room each; records are made in it as they come
    std::size_t made_ = 0;
    std::size_t live_ = 0;
};

// The records of one list by id: at most one record holds an id.
class IdTable {
public:
    Record* Find(std::string_view id) const;
    // Makes `record` the holder of its id, in the place of any record that held it.
    void Put(Record& record);
    // Takes `record` out, if it holds its id.
    void Erase(const Record& record);
    // Takes room for `count` records at once.
    void Reserve(std::size_t count);
    std::size_t Size() const noexcept { return size_; }

private:
    struct Slot {
        std::size_t hash = 0;
        Record* record = nullptr;  // null: free
    };
    std::size_t Mask() const noexcept { return slots_.size() - 1; }
    // The slot holding `id`, or the free slot where the probe for it ends.
    std::size_t SlotOf(std::string_view id, std::size_t hash) const;
    void Rebuild(std::size_t slots);

    std::vector<Slot> slots_;  // a power of two long, at most half full
    std::size_t size_ = 0;
};

}  // namespace qbsandbox
