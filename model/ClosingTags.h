#pragma once
// Where the closing tag of each element the reader opens stands, found in
// one walk over the text before the reader reports anything.
//
// The reader ends an element at the first "</" + name + ">" after its
// opening tag. Searching for it element by element scans the text that
// nested elements share once per level; an index of every closing tag in
// the text costs memory for text the reader never asks about (a comment
// full of "</"). The walk takes the stretches of the text from one '<' to
// the next '>' in order, as the reader will, and holds only the names of
// the elements open at that point, at most as many as the reader nests:
// each "</" of a stretch starts the closing tag whose name runs to the
// stretch's '>', and closes the open elements of that name. Its cost per
// byte is the same whatever the text holds, and it keeps four bytes per
// element opened.
//
// The answers are exactly those of the plain forward search, on any text:
// where the reader fails, it asks no further.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

// The stretch text[open..close] of '<' to the first '>' after it is a
// comment: "<!--" ... "-->".
bool isXmlComment(std::string_view text, size_t open, size_t close);

// The name of the tag text[open..close]: its text up to the first blank.
std::string_view xmlTagName(std::string_view text, size_t open, size_t close);

class ClosingTags {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Walks text[first..last] as the reader reads it, nesting at most
    // maxOpen elements. The reader's texts are shorter than 2 GB.
    ClosingTags(std::string_view text, size_t first, size_t last, size_t maxOpen);

    // The closing tag of the next element the reader opens, named name,
    // whose opening tag ends at from: start of the first "</" + name + ">"
    // lying wholly within text[from..last], or npos. The reader asks once
    // per element, in the order of the text.
    size_t next(std::string_view name, size_t from, size_t last);

    // How many answers of any walk so far came from the plain search because
    // the walk disagreed with the reader: always 0 unless the walk is wrong.
    // Release builds keep the right answer then, so the checks that compare
    // the reader with the plain search look at this too.
    static size_t fallbacks();

private:
    std::string_view text;
    // Per element opened, in the order of the text: the start of the first
    // closing tag of its name after it, or NoTag.
    std::deque<uint32_t> closings;
    size_t asked = 0;
};
