// A row of the export grid: a row of cells, never text joined by tabs, so a
// value holding a TAB cannot shift the cells behind it.
//
// A row holds its cells in one of two ways. A plain row holds one string
// per column. A row made Over() the cells of its transaction reads every
// column from those cells, which all the line rows of the transaction share
// in one copy, except the columns set on the row itself: those it holds
// beside them, in column order. Either way a row reads and compares as its
// cells; setting a cell never touches the shared cells, and an operation on
// the columns (resize, insert, erase, move) turns the row plain first.
//
// A row and the rows it shares cells with belong to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessaly {

class ExportRow {
public:
    using Cells = std::vector<std::string>;
    // A cell a row over shared cells holds of its own.
    struct OwnCell {
        std::uint32_t column;
        std::string text;
    };

    ExportRow() = default;
    explicit ExportRow(std::size_t count, const std::string& fill = {}) : own_(count, fill) {}
    ExportRow(std::initializer_list<std::string> cells) : own_(cells) {}
    // A row converts from and to its cells as plain strings, both ways implicitly.
    ExportRow(Cells cells) : own_(std::move(cells)) {}
    // A row reading `shared` in every column it does not set itself.
    static ExportRow Over(std::shared_ptr<const Cells> shared);
    // The same row with its own cells given at once: columns of `shared`,
    // each once, in ascending order. Their texts are moved out of `own` into
    // room taken once, to the number of them that differ from the shared
    // cells (the others stay shared): a grid holds hundreds of thousands of
    // line rows of a few cells each.
    static ExportRow Over(std::shared_ptr<const Cells> shared, std::span<OwnCell> own);

    operator Cells() const;

    std::size_t size() const noexcept { return shared_ ? shared_->size() : own_.size(); }
    bool empty() const noexcept { return size() == 0; }

    // Unchecked, as a vector's: the grid checks its positions.
    const std::string& operator[](std::size_t column) const;
    // The row's own cell of `column` (taken over from the shared cells on
    // first use); valid until the next cell is set.
    std::string& operator[](std::size_t column);

    // Sets the cell of `column`. On a row over shared cells, a text equal to
    // the one the row reads there leaves the cell shared.
    void Set(std::size_t column, std::string text);

    // The cells a row over shared cells reads them from (null in a plain
    // row), and the cells it holds beside them, in column order (none in a
    // plain row): for writers that write the shared cells once for all the
    // rows over them.
    const Cells* Shared() const noexcept { return shared_.get(); }
    std::span<const OwnCell> OwnCells() const noexcept { return set_; }

    // Calls `visit(cell)` with every cell in column order: one pass over the
    // row that looks no column up (the writers walk every cell of a large
    // grid).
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
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        const_iterator() = default;
        const_iterator(const ExportRow* row, std::size_t column) : row_(row), column_(column) {}
        reference operator*() const { return (*row_)[column_]; }
        pointer operator->() const { return &(*row_)[column_]; }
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
    using value_type = std::string;
    using size_type = std::size_t;

    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, size()}; }

    friend bool operator==(const ExportRow& a, const ExportRow& b);

private:
    // The row as one string per column.
    void MakePlain();
    // The set cell of `column` on a shared row, or where it would go.
    std::vector<OwnCell>::iterator FindSet(std::size_t column);

    std::shared_ptr<const Cells> shared_;  // null in a plain row
    Cells own_;                            // a plain row's cells
    std::vector<OwnCell> set_;             // a shared row's own cells, by column
};

template <class Visit>
void ExportRow::ForEachCell(Visit&& visit) const {
    if (!shared_) {
        for (const std::string& cell : own_) visit(cell);
        return;
    }
    auto own = set_.begin();
    const std::size_t count = shared_->size();
    for (std::size_t column = 0; column < count; ++column) {
        if (own != set_.end() && own->column == column) {
            visit(own->text);
            ++own;
        } else {
            visit((*shared_)[column]);
        }
    }
}

}  // namespace tessaly
