// Room for a large text: a response of hundreds of megabytes is written
// into room reserved once, and for room that large the system is asked for
// large pages, so that the first write to each part of it costs one fault
// per two megabytes instead of one per four kilobytes (most of the time of
// writing such a text is otherwise spent in those faults). A large text
// read from front to back can give its room back as it is read. A text
// written on one thread and let go on another can be given room of its own,
// which goes back to the system when the text goes, or is kept for the next
// such text when the text is let go keeping it.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reserves room for `size` characters in `text` (what it holds is kept).
void ReserveLargeText(std::string& text, std::size_t size);

// Reserves room for `size` characters in `text` (what it holds is kept) that
// is a mapping of its own when `size` is 128 KB or more: the allocator maps
// room that large apart from its pools and unmaps it when the text is let
// go. A text written on one thread and let go on another (a page of an
// answer carried from the thread that read it off the network to the one
// that reads its records) would otherwise leave its room in the pool of
// the thread that wrote it, where no other thread's allocations can use it
// and from which the allocator gives nothing back. The system is asked for
// large pages there too: only what is written of the room is ever resident,
// in large pages where it fills them (each page of an answer is written
// into fresh room, which would otherwise fault every four kilobytes).
// Smaller room is reserved as ReserveLargeText reserves it: what a pool
// keeps of texts that small is little. Room of its own that a text let go
// with LetGoKeepingRoom is given first, whichever thread let it go.
void ReserveRoomOfItsOwn(std::string& text, std::size_t size);

// Lets go of `text` (it is left empty), keeping its room for the next
// ReserveRoomOfItsOwn when it is room of its own: the pages of an answer
// come one after the other, each the size of the last, and fresh room for
// each would cost the system's faults and its clearing of every page all
// over again. A few rooms are kept, each with at most a few megabytes of it
// resident (the large pages past them go back to the system); other texts,
// and rooms past those few, are let go as any text is.
void LetGoKeepingRoom(std::string& text);

// Gives the system back the large pages of `text`'s room that lie wholly
// before position `read`: the characters there have been read and are
// never read again (they read as NUL characters after). The text keeps its
// size; room smaller than a large text's is left as it is.
void ReleaseReadLargeText(std::string& text, std::size_t read);

}  // namespace platform
