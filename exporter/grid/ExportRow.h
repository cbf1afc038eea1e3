// A row of the export grid: a row of cells, never text joined by tabs, so a
// value holding a TAB cannot shift the cells behind it.
//
// A row holds its cells in one of two ways. A plain row holds one string
// per column. A row made Over() the cells of its transaction reads every
// column from those cells, which all the line rows of the transaction share
// in one copy (their texts in one block), except the columns it holds of its
// own: those it keeps packed in one block of its own, in column order, each
// cell its column, its length and its text (a grid holds a row per line of a
// whole retrieval, and a line row's own cells are a handful of short texts).
// Either way a row reads and compares as its cells. Setting a cell never
// touches the shared cells; a cell taken for writing in place, or an
// operation on the columns (resize, insert, erase, move), turns the row
// plain first.
//
// A row and the rows it shares cells with belong to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

class ExportRow {
public:
    using Cells = std::vector<std::string>;

    // The cells the line rows of one transaction share, fixed once shared:
    // their texts one after another in one block, and where each one ends.
    // A copy takes only the room the cells fill.
    class SharedCells {
    public:
        SharedCells() = default;
        explicit SharedCells(const Cells& cells);

        void Clear() noexcept {
            text_.clear();
            ends_.clear();
        }
        // Appends the cell of the next column.
        void Add(std::string_view text);

        std::size_t size() const noexcept { return ends_.size(); }
        std::string_view operator[](std::size_t column) const noexcept {
            const std::size_t start = column == 0 ? 0 : ends_[column - 1];
            return std::string_view(text_).substr(start, ends_[column] - start);
        }
        operator Cells() const;

    private:
        std::string text_;
        std::vector<std::uint32_t> ends_;
    };

    // A cell a row over shared cells holds of its own, as the row reads it.
    struct OwnCell {
        std::size_t column = 0;
        std::string_view text;
    };

    // A line row's own cells as a reader gathers them, before the row is
    // made: columns of the shared cells, each once, in ascending order, their
    // texts appended one after another. One list serves row after row, so
    // that gathering a row takes no room of its own.
    class OwnCellList {
    public:
        void Clear() noexcept {
            text_.clear();
            cells_.clear();
        }
        void Add(std::size_t column, std::string_view text) {
            if (text.size() > std::numeric_limits<std::uint32_t>::max() - text_.size()) {
                throw std::length_error("The cells of one row exceed 4 GB of text");
            }
            text_.append(text);
            cells_.push_back({static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(text_.size())});
        }
        std::size_t size() const noexcept { return cells_.size(); }
        OwnCell operator[](std::size_t i) const noexcept {
            const std::size_t start = i == 0 ? 0 : cells_[i - 1].end;
            return {cells_[i].column, std::string_view(text_).substr(start, cells_[i].end - start)};
        }

    private:
        struct Entry {
            std::uint32_t column;
            std::uint32_t end;  // where its text ends in text_
        };
        std::string text_;
        std::vector<Entry> cells_;
    };

    // The own cells of a row over shared cells, packed in one block: its
    // size, then each cell's column and text length (each a base-128
    // number, one byte below 128) and its text.
    class PackedCells {
    public:
        PackedCells() = default;
        PackedCells(const PackedCells& other);
        PackedCells& operator=(const PackedCells& other);
        PackedCells(PackedCells&&) noexcept = default;
        PackedCells& operator=(PackedCells&&) noexcept = default;

        // The cells of `cells` whose texts differ from those of `shared`.
        static PackedCells Pack(const OwnCellList& cells, const SharedCells& shared);

        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = OwnCell;
            using difference_type = std::ptrdiff_t;
            using reference = const OwnCell&;
            using pointer = const OwnCell*;

            const_iterator() = default;
            explicit const_iterator(const unsigned char* at) noexcept : at_(at) {}
            const_iterator(const unsigned char* at, const unsigned char* end) noexcept : at_(at), end_(end) {
                Read();
            }
            reference operator*() const noexcept { return cell_; }
            pointer operator->() const noexcept { return &cell_; }
            const_iterator& operator++() noexcept {
                at_ = next_;
                Read();
                return *this;
            }
            const_iterator operator++(int) noexcept {
                const_iterator was = *this;
                ++*this;
                return was;
            }
            friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
                return a.at_ == b.at_;
            }

        private:
            void Read() noexcept;
            const unsigned char* at_ = nullptr;
            const unsigned char* end_ = nullptr;
            const unsigned char* next_ = nullptr;
            OwnCell cell_;
        };

        const_iterator begin() const noexcept;
        const_iterator end() const noexcept;
        bool empty() const noexcept { return !bytes_; }
        // The text of the own cell of `column` into `text`; false when the
        // row holds no cell of its own there.
        bool Find(std::size_t column, std::string_view& text) const noexcept;

    private:
        std::size_t StoredSize() const noexcept;
        std::unique_ptr<unsigned char[]> bytes_;  // null: no cells
    };

    ExportRow() = default;
    explicit ExportRow(std::size_t count, const std::string& fill = {}) : own_(count, fill) {}
    ExportRow(std::initializer_list<std::string> cells) : own_(cells) {}
    // A row converts from and to its cells as plain strings, both ways implicitly.
    ExportRow(Cells cells) : own_(std::move(cells)) {}
    // A row reading `shared` in every column it does not set itself.
    static ExportRow Over(std::shared_ptr<const SharedCells> shared);
    // The same row with its own cells given at once; those whose texts equal
    // the shared cells stay shared.
    static ExportRow Over(std::shared_ptr<const SharedCells> shared, const OwnCellList& own);

    operator Cells() const;

    std::size_t size() const noexcept { return shared_ ? shared_->size() : own_.size(); }
    bool empty() const noexcept { return size() == 0; }

    // Unchecked, as a vector's: the grid checks its positions. The view is
    // valid until the row is changed.
    std::string_view operator[](std::size_t column) const;
    // The cell of `column` to change in place; turns the row plain. Valid
    // until the row's cells change again.
    std::string& operator[](std::size_t column);

    // Sets the cell of `column`. On a row over shared cells, a text equal to
    // the one the row reads there leaves the cell shared, and the row stays
    // over the shared cells.
    void Set(std::size_t column, std::string text);

    // The cells a row over shared cells reads them from (null in a plain
    // row), and the cells it holds beside them, in column order (none in a
    // plain row): for writers that write the shared cells once for all the
    // rows over them.
    const SharedCells* Shared() const noexcept { return shared_.get(); }
    const PackedCells& OwnCells() const noexcept { return set_; }

    // Calls `visit(cell)` with every cell, a std::string_view, in column
    // order: one pass over the row that looks no column up (the writers walk
    // every cell of a large grid).
    template <class Visit>
    void ForEachCell(Visit&& visit) const;

    void push_back(std::string cell);
    void reserve(std::size_t count);
    // Adds empty cells at the end or removes the last ones.
    void resize(std::size_t count);
    void InsertCell(std::size_t column, std::string cell);
    void EraseCell(std::size_t column);
    // Moves the cell of `from` to `to`; the cells between shift by one.
    void MoveCell(std::size_t from, std::size_t to);

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const ExportRow* row, std::size_t column) : row_(row), column_(column) {}
        reference operator*() const { return (*row_)[column_]; }
        reference operator[](difference_type n) const { return (*row_)[Offset(n)]; }
        const_iterator& operator++() { ++column_; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++column_; return was; }
        const_iterator& operator--() { --column_; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --column_; return was; }
        const_iterator& operator+=(difference_type n) { column_ = Offset(n); return *this; }
        const_iterator& operator-=(difference_type n) { column_ = Offset(-n); return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.column_) - static_cast<difference_type>(b.column_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.column_ == b.column_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.column_ <=> b.column_; }

    private:
        std::size_t Offset(difference_type n) const {
            return static_cast<std::size_t>(static_cast<difference_type>(column_) + n);
        }
        const ExportRow* row_ = nullptr;
        std::size_t column_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, size()}; }

    friend bool operator==(const ExportRow& a, const ExportRow& b);

private:
    // The row as one string per column.
    void MakePlain();

    std::shared_ptr<const SharedCells> shared_;  // null in a plain row
    Cells own_;                            // a plain row's cells
    PackedCells set_;                      // a shared row's own cells, by column
};

template <class Visit>
void ExportRow::ForEachCell(Visit&& visit) const {
    if (!shared_) {
        for (const std::string& cell : own_) visit(std::string_view(cell));
        return;
    }
    auto own = set_.begin();
    const auto last = set_.end();
    const std::size_t count = shared_->size();
    for (std::size_t column = 0; column < count; ++column) {
        if (own != last && own->column == column) {
            visit(own->text);
            ++own;
        } else {
            visit((*shared_)[column]);
        }
    }
}

}  // namespace tessaly
