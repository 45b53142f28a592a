#include "model/ClosingTags.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Long names are hashed as polynomials modulo the prime 2^61 - 1, in a base
// drawn once per run: a file cannot be made to collide on purpose, and a
// collision costs only a comparison.
constexpr uint64_t Modulus = (uint64_t{1} << 61) - 1;
constexpr uint32_t NoName = UINT32_MAX;

uint64_t reduce(unsigned __int128 value)
{
    uint64_t folded = static_cast<uint64_t>(value & Modulus) + static_cast<uint64_t>(value >> 61);
    folded = (folded & Modulus) + (folded >> 61);
    return folded >= Modulus ? folded - Modulus : folded;
}

// A zero byte must weigh something too, or "a" and "\0a" would be one name.
uint64_t weight(char c)
{
    return static_cast<uint64_t>(static_cast<unsigned char>(c)) + 1;
}

// Names of up to seven bytes, most of them, are their own key: their bytes
// and length. Longer ones are keyed by their hash, with the top bit set.
constexpr size_t ShortName = 7;
constexpr uint64_t HashedKey = uint64_t{1} << 63;

uint64_t shortKey(const char* name, size_t length)
{
    uint64_t key = length;
    for (size_t i = 0; i < length; ++i)
        key = (key << 8) | static_cast<unsigned char>(name[i]);
    return key;
}

uint64_t drawBase()
{
    std::random_device device;
    std::uniform_int_distribution<uint64_t> pick(uint64_t{1} << 16, Modulus - 1);
    return pick(device);
}

} // namespace

ClosingTags::ClosingTags(std::string_view text, size_t first, size_t last) : text(text)
{
    static const uint64_t drawn = drawBase();
    base = drawn;
    if (text.empty() || first > last || last >= text.size() || last >= NoName)
        return;
    const char* data = text.data();
    std::vector<uint32_t> tagStarts;
    std::vector<uint64_t> keys;
    // The "</" before one '>' name suffixes of one another: such a group is
    // keyed from its '>' backwards in one go.
    size_t group = 0;
    size_t groupEnd = npos;
    size_t at = first;
    while (at < last) {
        const void* lt = std::memchr(data + at, '<', last - at);
        if (lt == nullptr)
            break;
        const size_t start = static_cast<size_t>(static_cast<const char*>(lt) - data);
        at = start + 1;
        if (data[start + 1] != '/')
            continue;
        if (groupEnd == npos || groupEnd < start + 2) {
            keyGroup(tagStarts, group, groupEnd, keys);
            group = tagStarts.size();
            const void* gt = start + 2 <= last ? std::memchr(data + start + 2, '>', last - start - 1) : nullptr;
            // No '>' ends this tag, nor any later one.
            if (gt == nullptr)
                break;
            groupEnd = static_cast<size_t>(static_cast<const char*>(gt) - data);
        }
        tagStarts.push_back(static_cast<uint32_t>(start));
    }
    keyGroup(tagStarts, group, groupEnd, keys);
    file(tagStarts, keys);
}

void ClosingTags::keyGroup(const std::vector<uint32_t>& tagStarts, size_t group, size_t end,
                           std::vector<uint64_t>& keys) const
{
    keys.resize(tagStarts.size());
    // The hash of text[hashed..end), grown leftwards as far as a long name needs.
    uint64_t hash = 0;
    uint64_t power = 1;
    size_t hashed = end;
    for (size_t i = tagStarts.size(); i-- > group;) {
        const size_t nameStart = tagStarts[i] + size_t{2};
        if (end - nameStart <= ShortName) {
            keys[i] = shortKey(text.data() + nameStart, end - nameStart);
            continue;
        }
        while (hashed > nameStart) {
            --hashed;
            hash = reduce(hash + static_cast<unsigned __int128>(weight(text[hashed])) * power);
            power = reduce(static_cast<unsigned __int128>(power) * base);
        }
        keys[i] = hash | HashedKey;
    }
}

uint64_t ClosingTags::keyOf(std::string_view name) const
{
    if (name.size() <= ShortName)
        return shortKey(name.data(), name.size());
    uint64_t hash = 0;
    for (char c : name)
        hash = reduce(static_cast<unsigned __int128>(hash) * base + weight(c));
    return hash | HashedKey;
}

uint32_t ClosingTags::slotOf(uint64_t key) const
{
    const size_t mask = slots.size() - 1;
    // Short keys differ most in their low bytes, hashes anywhere.
    const uint64_t mixed = key * 0x9E3779B97F4A7C15u;
    for (size_t slot = static_cast<size_t>(mixed >> 40) & mask;; slot = (slot + 1) & mask) {
        if (slots[slot] == NoName || names[slots[slot]].key == key)
            return static_cast<uint32_t>(slot);
    }
}

// Tags of one name lie together in starts, in the order of the text.
void ClosingTags::file(const std::vector<uint32_t>& tagStarts, const std::vector<uint64_t>& keys)
{
    slots.assign(16, NoName);
    std::vector<uint32_t> nameOf(tagStarts.size());
    for (size_t i = 0; i < tagStarts.size(); ++i) {
        uint32_t slot = slotOf(keys[i]);
        if (slots[slot] == NoName) {
            if (2 * (names.size() + 1) > slots.size()) {
                std::vector<uint32_t> old(slots.size() * 2, NoName);
                old.swap(slots);
                for (uint32_t name : old)
                    if (name != NoName)
                        slots[slotOf(names[name].key)] = name;
                slot = slotOf(keys[i]);
            }
            slots[slot] = static_cast<uint32_t>(names.size());
            names.push_back({keys[i], 0, 0, 0});
        }
        nameOf[i] = slots[slot];
        ++names[slots[slot]].end;
    }
    uint32_t begin = 0;
    for (Name& name : names) {
        const uint32_t count = name.end;
        name.begin = name.next = name.end = begin;
        begin += count;
    }
    starts.resize(tagStarts.size());
    for (size_t i = 0; i < tagStarts.size(); ++i)
        starts[names[nameOf[i]].end++] = tagStarts[i];
}

size_t ClosingTags::find(std::string_view name, size_t from, size_t last) const
{
    const size_t length = name.size() + 3;
    if (from > last || last - from < length || slots.empty())
        return npos;
    const uint32_t slot = slots[slotOf(keyOf(name))];
    if (slot == NoName)
        return npos;
    const Name& tags = names[slot];
    const uint32_t* const begin = starts.data() + tags.begin;
    const uint32_t* const end = starts.data() + tags.end;
    // Searches from later and later positions walk on from the last one.
    const uint32_t* tag = starts.data() + tags.next;
    if (tag != begin && tag[-1] >= from)
        tag = std::lower_bound(begin, tag, from);
    while (tag != end && *tag < from)
        ++tag;
    tags.next = static_cast<uint32_t>(tag - starts.data());
    for (; tag != end; ++tag) {
        if (*tag + length - 1 > last)
            return npos;
        if (text.compare(*tag + 2, name.size(), name) == 0 && text[*tag + 2 + name.size()] == '>')
            return *tag;
    }
    return npos;
}
