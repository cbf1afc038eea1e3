// The export grid's rows: plain, or over the shared cells of a transaction.
#include "exporter/grid/ExportRow.h"

#include <algorithm>
#include <iterator>

namespace tessaly {
namespace {

const std::string kNoText;

}  // namespace

ExportRow ExportRow::Over(std::shared_ptr<const Cells> shared) {
    ExportRow row;
    row.shared_ = std::move(shared);
    return row;
}

ExportRow ExportRow::Over(std::shared_ptr<const Cells> shared, std::span<OwnCell> own) {
    ExportRow row = Over(std::move(shared));
    const Cells& cells = *row.shared_;
    // The cells that differ from the shared ones, gathered at the front.
    std::size_t kept = 0;
    for (OwnCell& cell : own) {
        if (cell.text == cells[cell.column]) continue;
        if (&own[kept] != &cell) own[kept] = std::move(cell);
        ++kept;
    }
    const auto first = std::make_move_iterator(own.begin());
    row.set_.assign(first, first + static_cast<std::ptrdiff_t>(kept));
    return row;
}

ExportRow::operator Cells() const {
    if (!shared_) return own_;
    Cells cells = *shared_;
    for (const OwnCell& cell : set_) cells[cell.column] = cell.text;
    return cells;
}

const std::string& ExportRow::operator[](std::size_t column) const {
    if (!shared_) return own_[column];
    const auto it = std::lower_bound(set_.begin(), set_.end(), column,
                                     [](const OwnCell& cell, std::size_t c) { return cell.column < c; });
    if (it != set_.end() && it->column == column) return it->text;
    return column < shared_->size() ? (*shared_)[column] : kNoText;
}

std::vector<ExportRow::OwnCell>::iterator ExportRow::FindSet(std::size_t column) {
    // The line cells come in column order: the end is the likeliest place.
    if (set_.empty() || set_.back().column < column) return set_.end();
    return std::lower_bound(set_.begin(), set_.end(), column,
                            [](const OwnCell& cell, std::size_t c) { return cell.column < c; });
}

std::string& ExportRow::operator[](std::size_t column) {
    if (!shared_) return own_[column];
    const auto it = FindSet(column);
    if (it != set_.end() && it->column == column) return it->text;
    return set_.insert(it, OwnCell{static_cast<std::uint32_t>(column), (*shared_)[column]})->text;
}

void ExportRow::Set(std::size_t column, std::string text) {
    if (!shared_) {
        own_[column] = std::move(text);
        return;
    }
    const auto it = FindSet(column);
    if (it != set_.end() && it->column == column) {
        it->text = std::move(text);
    } else if (text != (*shared_)[column]) {
        set_.insert(it, OwnCell{static_cast<std::uint32_t>(column), std::move(text)});
    }
}

void ExportRow::MakePlain() {
    if (!shared_) return;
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
    const auto at = [this](std::size_t c) { return own_.begin() + static_cast<std::ptrdiff_t>(c); };
    if (from < to) {
        std::rotate(at(from), at(from) + 1, at(to) + 1);
    } else if (to < from) {
        std::rotate(at(to), at(from), at(from) + 1);
    }
}

bool operator==(const ExportRow& a, const ExportRow& b) {
    if (!a.shared_ && !b.shared_) return a.own_ == b.own_;
    if (a.size() != b.size()) return false;
    for (std::size_t column = 0; column < a.size(); ++column) {
        if (a[column] != b[column]) return false;
    }
    return true;
}

}  // namespace tessaly
