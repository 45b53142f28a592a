#pragma once
// Where the closing tags of a text stand, gathered in one pass over it. An
// element's end is the first closing tag of its name after its opening tag;
// looked up here, elements nested in one another no longer each scan the
// text they share, so reading costs the same per byte at any nesting.
//
// Every "</" starts one closing tag at most: its name runs to the next '>'
// (a name never holds a '>'). Tags are filed by a key of their name, and a
// tag found by its key is checked against the text.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ClosingTags {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Gathers the closing tags lying wholly within text[first..last]; the
    // reader's texts are shorter than 2 GB.
    ClosingTags(std::string_view text, size_t first, size_t last);

    // Start of the first "</" + name + ">" lying wholly within
    // text[from..last], or npos. Like the plain search, it looks no further
    // unless last - from reaches the tag's length. The reader asks from ever
    // later positions, which costs least.
    size_t find(std::string_view name, size_t from, size_t last) const;

private:
    struct Name {
        uint64_t key;
        uint32_t begin;  // its tags in starts, by position
        uint32_t end;
        mutable uint32_t next; // where the last search for it stopped
    };

    void keyGroup(const std::vector<uint32_t>& tagStarts, size_t group, size_t end,
                  std::vector<uint64_t>& keys) const;
    uint64_t keyOf(std::string_view name) const;
    uint32_t slotOf(uint64_t key) const;
    void file(const std::vector<uint32_t>& tagStarts, const std::vector<uint64_t>& keys);

    std::string_view text;
    uint64_t base;
    std::vector<Name> names;
    // Open addressing over names, by key; a power of two long.
    std::vector<uint32_t> slots;
    std::vector<uint32_t> starts;
};
