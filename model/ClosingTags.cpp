#include "model/ClosingTags.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t NoTag = UINT32_MAX;

// Long names are hashed as polynomials modulo the prime 2^61 - 1, in a base
// drawn once per run: a file cannot be made to collide on purpose, and a
// collision costs only a comparison.
constexpr uint64_t Modulus = (uint64_t{1} << 61) - 1;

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

// The elements open at one point of the walk, found by the key of their
// name. They are few (no more than the reader nests), so a table of a fixed
// size holds them.
class OpenElements {
public:
    OpenElements(std::string_view text, size_t capacity);

    size_t size() const { return elements.size(); }
    bool none() const { return live == 0; }

    // An element named text[name..name + length) opens; its closing tag goes
    // to closings[noted].
    void open(size_t name, size_t length, size_t noted);
    // Drops the innermost element, closed.
    void pop() { elements.pop_back(); }

    struct Closed {
        size_t count = 0;
        bool innermostOnly = true;
    };
    // Closes the open elements named by the closing tags of the stretch
    // text[open..close], noting where each closing tag starts.
    Closed close(size_t open, size_t close, std::deque<uint32_t>& closings);

private:
    struct Element {
        uint64_t key;
        uint32_t name;
        uint32_t length;
        uint32_t noted;
        uint32_t below; // the element open before it under the same key
    };
    static constexpr uint32_t NoElement = UINT32_MAX;

    uint64_t keyOf(const char* name, size_t length) const;
    size_t home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> shift); }
    // The slot holding key, or the empty slot where it goes.
    size_t slotOf(uint64_t key) const;
    void erase(size_t slot);

    std::string_view text;
    uint64_t base;
    std::vector<Element> elements;
    size_t live = 0;
    // Open addressing over elements by key, under a quarter full; a slot
    // holds the innermost element of its key.
    std::vector<uint32_t> slots;
    unsigned shift;
    // Open elements by the length of their name, modulo 256: most closing
    // tags are passed over without their name being keyed.
    uint32_t byLength[256] = {};
};

OpenElements::OpenElements(std::string_view text, size_t capacity) : text(text)
{
    static const uint64_t drawn = drawBase();
    base = drawn;
    elements.reserve(capacity);
    unsigned bits = 4;
    while ((size_t{1} << bits) < 4 * capacity)
        ++bits;
    slots.assign(size_t{1} << bits, NoElement);
    shift = 64 - bits;
}

uint64_t OpenElements::keyOf(const char* name, size_t length) const
{
    if (length <= ShortName)
        return shortKey(name, length);
    uint64_t hash = 0;
    for (size_t i = 0; i < length; ++i)
        hash = reduce(static_cast<unsigned __int128>(hash) * base + weight(name[i]));
    return hash | HashedKey;
}

size_t OpenElements::slotOf(uint64_t key) const
{
    const size_t mask = slots.size() - 1;
    for (size_t slot = home(key);; slot = (slot + 1) & mask) {
        if (slots[slot] == NoElement || elements[slots[slot]].key == key)
            return slot;
    }
}

// Linear probing without tombstones: the keys after the emptied slot move up
// where their probe passes it.
void OpenElements::erase(size_t slot)
{
    const size_t mask = slots.size() - 1;
    for (size_t next = (slot + 1) & mask; slots[next] != NoElement; next = (next + 1) & mask) {
        const size_t wanted = home(elements[slots[next]].key);
        if (((next - wanted) & mask) >= ((next - slot) & mask)) {
            slots[slot] = slots[next];
            slot = next;
        }
    }
    slots[slot] = NoElement;
}

void OpenElements::open(size_t name, size_t length, size_t noted)
{
    const uint64_t key = keyOf(text.data() + name, length);
    const size_t slot = slotOf(key);
    const uint32_t index = static_cast<uint32_t>(elements.size());
    elements.push_back({key, static_cast<uint32_t>(name), static_cast<uint32_t>(length), static_cast<uint32_t>(noted),
                        slots[slot]});
    slots[slot] = index;
    ++live;
    ++byLength[length & 255];
}

OpenElements::Closed OpenElements::close(size_t open, size_t close, std::deque<uint32_t>& closings)
{
    Closed closed;
    const char* data = text.data();
    const size_t innermost = elements.size() - 1;
    // The hash of data[hashed..close), grown leftwards as far as a long name
    // needs: the closing tags of a stretch are taken from its end.
    uint64_t hash = 0;
    uint64_t power = 1;
    size_t hashed = close;
    // Most stretches hold no '<' but their first: only those that do are
    // scanned backwards, from their end to their second '<'.
    const void* second = std::memchr(data + open + 1, '<', close - open - 1);
    const size_t scanned = second != nullptr ? static_cast<size_t>(static_cast<const char*>(second) - data) : close;
    auto previous = [&](size_t before) {
        while (before > scanned) {
            if (data[--before] == '<')
                return before;
        }
        return before > open ? open : ClosingTags::npos;
    };
    for (size_t start = previous(close); start != ClosingTags::npos; start = previous(start)) {
        if (data[start + 1] != '/')
            continue;
        const size_t length = close - start - 2;
        if (byLength[length & 255] == 0)
            continue;
        uint64_t key;
        if (length <= ShortName) {
            key = shortKey(data + start + 2, length);
        } else {
            for (; hashed > start + 2; power = reduce(static_cast<unsigned __int128>(power) * base)) {
                --hashed;
                hash = reduce(hash + static_cast<unsigned __int128>(weight(data[hashed])) * power);
            }
            key = hash | HashedKey;
        }
        const size_t slot = slotOf(key);
        if (slots[slot] == NoElement)
            continue;
        // Every open element of this name closes here; one of another name
        // under the same key stays open.
        uint32_t kept = NoElement;
        uint32_t* link = &kept;
        for (uint32_t index = slots[slot]; index != NoElement;) {
            Element& element = elements[index];
            const uint32_t below = element.below;
            if (element.length == length && std::memcmp(data + element.name, data + start + 2, length) == 0) {
                closings[element.noted] = static_cast<uint32_t>(start);
                --live;
                --byLength[length & 255];
                ++closed.count;
                closed.innermostOnly = closed.innermostOnly && index == innermost;
            } else {
                *link = index;
                link = &element.below;
            }
            index = below;
        }
        *link = NoElement;
        if (kept == NoElement)
            erase(slot);
        else
            slots[slot] = kept;
    }
    return closed;
}

} // namespace

bool isXmlComment(std::string_view text, size_t open, size_t close)
{
    return close - open >= 4 && text[open + 1] == '!' && text[open + 2] == '-' && text[open + 3] == '-'
        && text[close - 2] == '-' && text[close - 1] == '-';
}

std::string_view xmlTagName(std::string_view text, size_t open, size_t close)
{
    const std::string_view tag = text.substr(open + 1, close - open - 1);
    return tag.substr(0, tag.find(' '));
}

// The walk reads the stretches from one '<' to the next '>' in order, as
// the reader does: where the reader goes on after a tag, the next '<' starts
// the next stretch. A stretch that closes open elements closes the innermost
// one alone, or the reader fails at the latest at the element just inside
// the outermost one closed; then no element opens any more, and the walk
// only looks for the closing tags of those still open. Any other stretch is
// a comment, an empty element or the opening tag of an element.
ClosingTags::ClosingTags(std::string_view text, size_t first, size_t last, size_t maxOpen) : text(text)
{
    if (text.empty() || first > last || last >= text.size() || last >= NoTag || maxOpen == 0)
        return;
    const char* data = text.data();
    OpenElements open(text, maxOpen);
    bool opening = true;
    for (size_t at = first; at < last;) {
        const void* lt = std::memchr(data + at, '<', last - at);
        if (lt == nullptr)
            break;
        const size_t start = static_cast<size_t>(static_cast<const char*>(lt) - data);
        const void* gt = std::memchr(data + start + 1, '>', last - start);
        if (gt == nullptr)
            break;
        const size_t end = static_cast<size_t>(static_cast<const char*>(gt) - data);
        at = end + 1;
        const OpenElements::Closed closed = open.close(start, end, closings);
        if (closed.count > 0) {
            if (opening && closed.innermostOnly)
                open.pop();
            else
                opening = false;
        } else if (opening && !isXmlComment(text, start, end) && data[end - 1] != '/') {
            // Deeper than the reader nests, it fails before it asks.
            if (open.size() == maxOpen) {
                opening = false;
            } else {
                open.open(start + 1, xmlTagName(text, start, end).size(), closings.size());
                closings.push_back(NoTag);
            }
        }
        if (!opening && open.none())
            break;
    }
}

namespace {
std::atomic<size_t> walkFallbacks{0};
}

size_t ClosingTags::fallbacks()
{
    return walkFallbacks.load();
}

size_t ClosingTags::next(std::string_view name, size_t from, size_t last)
{
    const size_t length = name.size() + 3;
    if (asked < closings.size()) {
        const uint32_t at = closings[asked++];
        if (at == NoTag)
            return npos;
        if (at > from && at + length <= text.size() && text[at] == '<' && text[at + 1] == '/'
            && text.compare(at + 2, name.size(), name) == 0 && text[at + length - 1] == '>')
            return at + length - 1 <= last ? at : npos;
    }
    // The walk and the reader disagree: never so, but if they did, the plain
    // search still gives the reader's answer.
    assert(!"the walk missed an element the reader opened");
    ++walkFallbacks;
    if (from > last || last >= text.size() || last - from < length)
        return npos;
    const size_t hit = text.substr(from, last - from + 1).find("</" + std::string(name) + ">");
    return hit == std::string_view::npos ? npos : from + hit;
}
