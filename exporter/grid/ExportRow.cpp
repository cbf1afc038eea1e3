// The export grid's rows: plain, or over the shared cells of a transaction
// with their own cells packed.
#include "exporter/grid/ExportRow.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace tessaly {
namespace {

// Base-128 numbers: seven bits a byte, the low ones first, the high bit set
// on every byte but the last.
constexpr std::size_t NumberSize(std::size_t value) noexcept {
    // Must agree with PutNumber(), since Pack() sizes its block by it: 127 takes one byte, 128 two
    // and 16384 three.
    std::size_t size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

unsigned char* PutNumber(unsigned char* at, std::size_t value) noexcept {
    // For 300 this writes 0xAC (the low seven bits, 44, with the high bit set) and then 0x02.
    while (value >= 0x80) {
        *at++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *at++ = static_cast<unsigned char>(value);
    return at;
}

const unsigned char* GetNumber(const unsigned char* at, std::size_t& value) noexcept {
    value = 0;
    // Reverses PutNumber(): 0xAC and 0x02 give 44 + (2 << 7) = 300. There is no end check, so `at`
    // must point to a complete number.
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char byte = *at++;
        value |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return at;
    }
}

std::size_t PackedSize(std::size_t column, std::size_t length) noexcept {
    // A text of 5 bytes in column 3 takes 1 + 1 + 5 = 7 bytes.
    return NumberSize(column) + NumberSize(length) + length;
}

}  // namespace

// --- the shared cells ------------------------------------------------------

ExportRow::SharedCells::SharedCells(const Cells& cells) {
    // Adding up the lengths first lets the text block be reserved once.
    std::size_t size = 0;
    for (const std::string& cell : cells) size += cell.size();
    text_.reserve(size);
    ends_.reserve(cells.size());
    for (const std::string& cell : cells) Add(cell);
}

void ExportRow::SharedCells::Add(std::string_view text) {
    // The ends are kept in 32 bits. Subtracting from the limit, rather than adding the two sizes,
    // cannot overflow, because text_ never passes the limit.
    if (text.size() > std::numeric_limits<std::uint32_t>::max() - text_.size()) {
        throw std::length_error("The cells of one row exceed 4 GB of text");
    }
    text_.append(text);
    // A cell begins where the one before it ends: "ab", "" and "c" give the ends 2, 2 and 3.
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

ExportRow::SharedCells::operator Cells() const {
    Cells cells;
    cells.reserve(size());
    for (std::size_t column = 0; column < size(); ++column) cells.emplace_back((*this)[column]);
    return cells;
}

// --- the packed cells ------------------------------------------------------

std::size_t ExportRow::PackedCells::StoredSize() const noexcept {
    if (!bytes_) return 0;
    std::size_t size = 0;
    const unsigned char* const after = GetNumber(bytes_.get(), size);
    // The stored number counts the cells' bytes but not itself, so the length of the number is
    // added.
    return static_cast<std::size_t>(after - bytes_.get()) + size;
}

ExportRow::PackedCells::PackedCells(const PackedCells& other) {
    if (const std::size_t size = other.StoredSize(); size != 0) {
        bytes_ = std::make_unique_for_overwrite<unsigned char[]>(size);
        std::memcpy(bytes_.get(), other.bytes_.get(), size);
    }
}

ExportRow::PackedCells& ExportRow::PackedCells::operator=(const PackedCells& other) {
    // The copy is made in full before it is moved in, so a failed allocation leaves this object's
    // cells as they were.
    if (this != &other) *this = PackedCells(other);
    return *this;
}

ExportRow::PackedCells ExportRow::PackedCells::Pack(const OwnCellList& cells, const SharedCells& shared) {
    // The first pass measures and the second writes, so both must skip exactly the same cells or
    // the block would not fit. Columns must be ascending for Find() and lie within the shared
    // cells, which are indexed unchecked.
    std::size_t size = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const OwnCell cell = cells[i];
        if (cell.text != shared[cell.column]) size += PackedSize(cell.column, cell.text.size());
    }
    PackedCells packed;
    // No block at all stands for no cells; begin(), end() and empty() rely on that.
    if (size == 0) return packed;
    packed.bytes_ = std::make_unique_for_overwrite<unsigned char[]>(NumberSize(size) + size);
    // A single cell "ab" in column 3 is stored as 4, 3, 2, 'a', 'b': the size of what follows, the
    // column, the length and the text.
    unsigned char* at = PutNumber(packed.bytes_.get(), size);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const OwnCell cell = cells[i];
        if (cell.text == shared[cell.column]) continue;
        at = PutNumber(at, cell.column);
        at = PutNumber(at, cell.text.size());
        // An empty text is still stored, with length 0, when the shared cell has text; otherwise
        // the row would read the shared text there.
        if (!cell.text.empty()) std::memcpy(at, cell.text.data(), cell.text.size());
        at += cell.text.size();
    }
    return packed;
}

void ExportRow::PackedCells::const_iterator::Read() noexcept {
    // At the end there is no cell to decode, and reading on would leave the block.
    if (at_ == end_) return;
    std::size_t column = 0;
    std::size_t length = 0;
    const unsigned char* text = GetNumber(GetNumber(at_, column), length);
    cell_.column = column;
    // The view points into the packed block, so it lasts only as long as that block.
    cell_.text = std::string_view(reinterpret_cast<const char*>(text), length);
    next_ = text + length;
}

ExportRow::PackedCells::const_iterator ExportRow::PackedCells::begin() const noexcept {
    if (!bytes_) return const_iterator();
    std::size_t size = 0;
    const unsigned char* const first = GetNumber(bytes_.get(), size);
    return const_iterator(first, first + size);
}

ExportRow::PackedCells::const_iterator ExportRow::PackedCells::end() const noexcept {
    if (!bytes_) return const_iterator();
    // Iterators compare by position alone, so the end needs no cell. Without a block both ends are
    // null and therefore equal.
    return const_iterator(bytes_.get() + StoredSize());
}

bool ExportRow::PackedCells::Find(std::size_t column, std::string_view& text) const noexcept {
    for (auto it = begin(), last = end(); it != last; ++it) {
        if (it->column < column) continue;
        // The cells are in column order, so once a later column turns up the wanted one cannot
        // follow.
        if (it->column > column) return false;
        text = it->text;
        return true;
    }
    return false;
}

// --- the row ---------------------------------------------------------------

ExportRow ExportRow::Over(std::shared_ptr<const SharedCells> shared) {
    ExportRow row;
    row.shared_ = std::move(shared);
    return row;
}

ExportRow ExportRow::Over(std::shared_ptr<const SharedCells> shared, const OwnCellList& own) {
    ExportRow row = Over(std::move(shared));
    // Reads the cells through the row because `shared` has been moved from. The pointer must not
    // be null here.
    row.set_ = PackedCells::Pack(own, *row.shared_);
    return row;
}

ExportRow::operator Cells() const {
    if (!shared_) return own_;
    Cells cells = static_cast<Cells>(*shared_);
    // Starts from all the shared texts and lays the row's own over them.
    for (const OwnCell& cell : set_) cells[cell.column] = cell.text;
    return cells;
}

std::string_view ExportRow::operator[](std::size_t column) const {
    if (!shared_) return own_[column];
    std::string_view text;
    if (set_.Find(column, text)) return text;
    // A column past the shared cells reads as empty, whereas a plain row does not check its
    // columns.
    return column < shared_->size() ? (*shared_)[column] : std::string_view();
}

std::string& ExportRow::operator[](std::size_t column) {
    // Happens even if the caller just reads through a non-const row, and it ends the views taken
    // from the row's own packed cells.
    MakePlain();
    return own_[column];
}

void ExportRow::Set(std::size_t column, std::string text) {
    if (!shared_) {
        own_[column] = std::move(text);
        return;
    }
    // The own cells packed again with this one in its place.
    OwnCellList cells;
    bool placed = false;
    for (const OwnCell& cell : set_) {
        // The new cell goes in before the first later column, or replaces its own: with cells in 2
        // and 5, setting 3 gives 2, 3, 5, and setting 5 drops the old 5.
        if (!placed && cell.column >= column) {
            cells.Add(column, text);
            placed = true;
            if (cell.column == column) continue;
        }
        cells.Add(cell.column, cell.text);
    }
    if (!placed) cells.Add(column, text);
    // The list holds copies of the texts, so the old block can go. Pack() leaves out a text equal
    // to the shared one, which makes that cell shared again.
    set_ = PackedCells::Pack(cells, *shared_);
}

void ExportRow::MakePlain() {
    if (!shared_) return;
    // The conversion reads the shared and the own cells, so it has to run before either is
    // released.
    own_ = static_cast<Cells>(*this);
    shared_.reset();
    set_ = {};
}

void ExportRow::push_back(std::string cell) {
    MakePlain();
    own_.push_back(std::move(cell));
}

void ExportRow::reserve(std::size_t count) {
    MakePlain();
    own_.reserve(count);
}

void ExportRow::resize(std::size_t count) {
    // An unchanged width leaves the row over its shared cells, so adding a row that already fits
    // the grid keeps the sharing.
    if (count == size()) return;
    MakePlain();
    own_.resize(count);
}

void ExportRow::InsertCell(std::size_t column, std::string cell) {
    MakePlain();
    own_.insert(own_.begin() + static_cast<std::ptrdiff_t>(column), std::move(cell));
}

void ExportRow::EraseCell(std::size_t column) {
    MakePlain();
    own_.erase(own_.begin() + static_cast<std::ptrdiff_t>(column));
}

void ExportRow::MoveCell(std::size_t from, std::size_t to) {
    MakePlain();
    // Takes iterators into own_, which holds the cells only after MakePlain().
    const auto at = [this](std::size_t c) { return own_.begin() + static_cast<std::ptrdiff_t>(c); };
    if (from < to) {
        std::rotate(at(from), at(from) + 1, at(to) + 1);
    } else if (to < from) {
        std::rotate(at(to), at(from), at(from) + 1);
    }
}

bool operator==(const ExportRow& a, const ExportRow& b) {
    // Two plain rows compare their strings directly. Any other pair is compared by the text read
    // in each column, so a plain row can equal one over shared cells, and neither is turned plain.
    if (!a.shared_ && !b.shared_) return a.own_ == b.own_;
    if (a.size() != b.size()) return false;
    for (std::size_t column = 0; column < a.size(); ++column) {
        if (a[column] != b[column]) return false;
    }
    return true;
}

}  // namespace tessaly
