// Writing comma and tab text with RFC 4180 quoting.
#include "exporter/output/DelimitedText.h"

#include <cstring>
#include <memory>
#include <vector>

#include "exporter/output/AtomicOutputFile.h"

namespace tessaly {

namespace {

// The room a cell may take written: every byte a doubled quotation mark,
// and the quotes around it.
constexpr std::size_t RoomFor(std::string_view cell) noexcept { return 2 * cell.size() + 2; }

// Whether a byte calls for quotes.
constexpr bool CallsForQuotes(char c, char separator) noexcept {
    return c == separator || c == '"' || c == '\r' || c == '\n';
}

// Writes `cell` at `at`, which has RoomFor(cell), in one pass over its
// bytes: they are copied as they are read, and at the first byte that calls
// for quotes the copy so far moves on by one behind the opening quote and
// the rest follows with its quotation marks doubled. Returns the end.
char* WriteCell(char* at, std::string_view cell, char separator) noexcept {
    const char* from = cell.data();
    const char* const end = from + cell.size();
    char* to = at;
    while (from != end) {
        const char c = *from;
        if (CallsForQuotes(c, separator)) break;
        *to++ = c;
        ++from;
    }
    if (from == end) return to;
    std::memmove(at + 1, at, static_cast<std::size_t>(to - at));
    *at = '"';
    ++to;
    for (; from != end; ++from) {
        if (*from == '"') *to++ = '"';
        *to++ = *from;
    }
    *to++ = '"';
    return to;
}

// The lines of the file as they are made: every cell written straight into
// one large buffer, which goes to the file in large writes. The cells a
// transaction's line rows share are written once, for all of them: a line
// row is then their text with its own cells in between.
class DelimitedLines {
public:
    DelimitedLines(AtomicOutputFile& file, char separator)
        : file_(file), separator_(separator), buffer_(std::make_unique_for_overwrite<char[]>(kSize)) {}

    void Row(const ExportRow& row) {
        // Each cell with a separator behind it; the last one's becomes the
        // line end.
        if (const ExportRow::SharedCells* shared = row.Shared()) {
            if (shared != head_) WriteHead(*shared);
            std::size_t column = 0;
            for (const ExportRow::OwnCell& own : row.OwnCells()) {
                CopyHead(column, own.column);
                Cell(own.text);
                column = own.column + 1;
            }
            CopyHead(column, headStarts_.size() - 1);
        } else {
            row.ForEachCell([this](std::string_view cell) { Cell(cell); });
        }
        if (!row.empty()) --at_;  // written in this buffer, just now
        MakeRoom(2);
        *at_++ = '\r';
        *at_++ = '\n';
    }

    void Flush() {
        file_.Write(std::string_view(buffer_.get(), static_cast<std::size_t>(at_ - buffer_.get())));
        at_ = buffer_.get();
    }

private:
    static constexpr std::size_t kSize = std::size_t{4} << 20;

    void MakeRoom(std::size_t room) {
        if (static_cast<std::size_t>(end_ - at_) >= room) return;
        Flush();
        if (size_ < room) {
            // A cell larger than the buffer: room for it alone.
            buffer_ = std::make_unique_for_overwrite<char[]>(room);
            size_ = room;
            at_ = buffer_.get();
            end_ = at_ + size_;
        }
    }

    void Cell(std::string_view cell) {
        MakeRoom(RoomFor(cell) + 1);
        at_ = WriteCell(at_, cell, separator_);
        *at_++ = separator_;
    }

    // The shared cells written as a row writes them, and where each starts.
    void WriteHead(const ExportRow::SharedCells& cells) {
        head_ = &cells;
        std::size_t room = 0;
        for (std::size_t column = 0; column < cells.size(); ++column) room += RoomFor(cells[column]) + 1;
        headText_.resize(room);
        headStarts_.clear();
        char* const start = headText_.data();
        char* at = start;
        for (std::size_t column = 0; column < cells.size(); ++column) {
            headStarts_.push_back(static_cast<std::size_t>(at - start));
            at = WriteCell(at, cells[column], separator_);
            *at++ = separator_;
        }
        headStarts_.push_back(static_cast<std::size_t>(at - start));
        headText_.resize(headStarts_.back());
    }

    // The shared cells of the columns `from` to before `to`.
    void CopyHead(std::size_t from, std::size_t to) {
        const std::size_t size = headStarts_[to] - headStarts_[from];
        if (size == 0) return;
        MakeRoom(size);
        std::memcpy(at_, headText_.data() + headStarts_[from], size);
        at_ += size;
    }

    AtomicOutputFile& file_;
    char separator_;
    std::size_t size_ = kSize;
    std::unique_ptr<char[]> buffer_;
    char* at_ = buffer_.get();
    char* end_ = at_ + size_;
    // The shared cells last written (the grid holds them, unchanged, while
    // it is written), their text and the start of each cell in it.
    const ExportRow::SharedCells* head_ = nullptr;
    std::string headText_;
    std::vector<std::size_t> headStarts_;
};

}  // namespace

void AppendDelimitedCell(std::string& out, std::string_view cell, char separator) {
    const std::size_t start = out.size();
    out.resize(start + RoomFor(cell));
    char* const end = WriteCell(out.data() + start, cell, separator);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void WriteDelimitedText(const ExportGrid& grid, const std::filesystem::path& path, char separator) {
    AtomicOutputFile file(path);
    DelimitedLines lines(file, separator);
    for (const ExportRow& row : grid.Rows()) lines.Row(row);
    lines.Flush();
    file.Commit();
}

}  // namespace tessaly
