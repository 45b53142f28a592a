#include "model/ClosingTags.h"
#include "model/XmlParser.h"
#include "tests/model/PlainXmlReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

// The heap bytes of this test program, live and at their peak, so that the
// memory a read takes beyond its text is measured exactly.
namespace {
std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void* take(size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    const size_t live = liveBytes += malloc_usable_size(block);
    size_t peak = peakBytes;
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block;
}

void give(void* block)
{
    if (block == nullptr)
        return;
    liveBytes -= malloc_usable_size(block);
    std::free(block);
}
} // namespace

void* operator new(size_t size)
{
    return take(size);
}
void* operator new[](size_t size)
{
    return take(size);
}
void operator delete(void* block) noexcept
{
    give(block);
}
void operator delete[](void* block) noexcept
{
    give(block);
}
void operator delete(void* block, size_t) noexcept
{
    give(block);
}
void operator delete[](void* block, size_t) noexcept
{
    give(block);
}

namespace {

// The reader and the literal rule on text[first..last]: the same result,
// the same calls in the same order.
void expectLikeThePlainSearch(const std::string& text, int first, int last, const std::string& label)
{
    CallLines expected;
    bool plainResult = false;
    if (!text.empty() && last >= first) {
        PlainReader plain(text, expected);
        plainResult = plain.parse(std::max(first, 0), std::min(last, static_cast<int>(text.size()) - 1));
    } else {
        plainResult = first > 0;
    }
    CallLines got;
    XmlParser parser;
    parser.setNotify(&got);
    const bool result = parser.parse(text, first, last);
    ASSERT_EQ(result, plainResult) << label << " " << first << ".." << last
                                   << (text.size() < 200 ? " \"" + text + "\"" : "");
    ASSERT_EQ(got.lines, expected.lines) << label << " " << first << ".." << last
                                         << (text.size() < 200 ? " \"" + text + "\"" : "");
    // The same answers given by the walk itself, not by its fallback.
    ASSERT_EQ(ClosingTags::fallbacks(), 0u) << label << " " << first << ".." << last
                                             << (text.size() < 200 ? " \"" + text + "\"" : "");
}

// Pieces that make and break elements: tags that share their '>' ("</a</b>"
// closes both "a</b" and "b"), names holding '<' or '/', names of one
// length and of more than seven bytes, comments, empty elements.
const char* const Pieces[] = {
    "<", "/", ">", "a", "b", " ", "</", "<a>", "</a>", "<b>", "</b>", "<a b='1'>", "<a/>", "<!--", "-->",
    "</a</b>", "<a</b>", "<//a>", "<long_name1>", "</long_name1>", "<long_name2>", "</long_name2>", "x", "\t",
};

std::string randomText(std::mt19937& random, size_t pieces)
{
    std::uniform_int_distribution<size_t> pick(0, std::size(Pieces) - 1);
    std::string text;
    for (size_t n = 0; n < pieces; ++n)
        text += Pieces[pick(random)];
    return text;
}

// A large text: elements nested up to depth, of names that share a length,
// a prefix or a long stem, with floods of "</" in comments and attributes;
// with hostile pieces (closing tags of outer elements and of no element,
// elements inside one of their own name) at the given rate per thousand
// pieces, and then, if spoilt, cut short, spoilt at one character, or left
// whole.
std::string largeText(std::mt19937& random, size_t size, size_t depth, int hostile, bool spoil)
{
    std::uniform_int_distribution<int> permille(0, 999);
    std::uniform_int_distribution<int> nameOf(0, 599);
    std::vector<std::string> open;
    std::map<std::string, int> opened;
    // 600 names: short ones of one length, and long ones that differ only at the end.
    auto name = [&] {
        while (true) {
            const int n = nameOf(random);
            std::string name = n < 300 ? "e" + std::to_string(100 + n) : "a_rather_long_element_name_" + std::to_string(n);
            if (opened[name] == 0)
                return name;
        }
    };
    auto push = [&](const std::string& name) {
        open.push_back(name);
        ++opened[name];
    };
    auto pop = [&] {
        --opened[open.back()];
        open.pop_back();
    };
    std::string text;
    while (text.size() < size) {
        const int roll = permille(random);
        if (roll < hostile) {
            if (roll % 3 == 0 && !open.empty())
                text += "</" + open[static_cast<size_t>(permille(random)) % open.size()] + ">";
            else if (roll % 3 == 1)
                text += "</" + name() + ">";
            else if (!open.empty())
                text += "<" + open.back() + ">", push(open.back());
        } else if (roll < 350 && open.size() < depth) {
            push(name());
            text += "<" + open.back() + (roll % 7 == 0 ? " id='" + std::to_string(roll) + "'>" : ">");
        } else if (roll < 600 && !open.empty()) {
            text += "</" + open.back() + ">";
            pop();
        } else if (roll < 800) {
            const std::string leaf = name();
            text += "<" + leaf + ">v</" + leaf + ">";
        } else if (roll < 850) {
            text += "<" + name() + "/>";
        } else if (roll < 880) {
            // A comment full of "</", as long as a line or as a page.
            text += "<!-- ";
            for (int n = permille(random) * (roll == 850 ? 20 : 1); n > 0; --n)
                text += "</";
            text += " --><c/>";
        } else if (roll < 900) {
            const std::string leaf = name();
            text += "<" + leaf + " v='";
            for (int n = permille(random) * (roll < 885 ? 5 : 1); n > 0; --n)
                text += "</";
            text += "'>1</" + leaf + ">";
        } else {
            text += "\t";
        }
    }
    while (!open.empty()) {
        text += "</" + open.back() + ">";
        pop();
    }
    const int fate = spoil ? permille(random) : 999;
    if (fate < 200)
        text.resize(text.size() - static_cast<size_t>(permille(random)) * 7919 % text.size());
    else if (fate < 400)
        text[static_cast<size_t>(permille(random)) * 7919 % text.size()] = "<>/ x"[fate % 5];
    return text;
}

} // namespace

// Short texts of the pieces, whole and in ranges: every result and every
// call is the plain search's.
TEST(ClosingTags, TheReaderFindsWhatThePlainSearchFinds)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<size_t> count(0, 30);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomText(random, count(random));
        const int size = static_cast<int>(text.size());
        expectLikeThePlainSearch(text, 0, size - 1, "round " + std::to_string(round));
        if (size > 6) {
            expectLikeThePlainSearch(text, round % 7, size - 1 - round % 5, "round " + std::to_string(round));
            expectLikeThePlainSearch(text, 0, size - 1 - round % 5, "round " + std::to_string(round));
        }
    }
}

// Texts of a few megabytes, nested up to the reader's limit and beyond,
// with floods of "</" in comments and attributes: the same results and
// calls again.
TEST(ClosingTags, TheReaderFindsWhatThePlainSearchFindsInLargeTexts)
{
    std::mt19937 random(36);
    const size_t depths[] = {XmlParser::MaxDepth - 1, 20, XmlParser::MaxDepth, XmlParser::MaxDepth + 20};
    int read = 0;
    for (int round = 0; round < 18; ++round) {
        const size_t size = round < 2 ? 4u << 20 : 256u << 10;
        const std::string text = largeText(random, size, depths[round % 4], round % 3, round >= 2);
        expectLikeThePlainSearch(text, 0, static_cast<int>(text.size()) - 1, "large text " + std::to_string(round));
        CallLines calls;
        XmlParser parser;
        parser.setNotify(&calls);
        read += parser.parse(text, 0, static_cast<int>(text.size()) - 1);
    }
    // Not all of them fail.
    EXPECT_GE(read, 3);
}

// Hostile texts of 4 MB, and small elements: what the reader holds while
// reading one stays below the text's own size. The peak is counted over the
// heap's live bytes, the same on every run.
TEST(ClosingTags, TheReaderHoldsLessThanTheTextBeyondIt)
{
    const size_t size = 4u << 20;
    auto repeat = [size](std::string head, const std::string& unit, const std::string& tail) {
        while (head.size() < size)
            head += unit;
        return head + tail;
    };
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"a comment full of \"</\"", repeat("<r><!-- ", "</", " --><a>1</a></r>")},
        {"an attribute full of \"</\"", repeat("<r><a v='", "</", "'>1</a></r>")},
        {"closing tags", repeat("", "</x>", "")},
        {"closing tags of ever longer names", repeat("<r>", "</x", "></r>")},
        {"small elements", repeat("<r>", "<a>1</a>", "</r>")},
        {"empty opening tags", repeat("", "<>", "")},
    };
    for (const auto& c : cases) {
        XmlNotify* none = nullptr;
        CallLines ignored;
        const bool expected = PlainReader(c.text, ignored).parse(0, static_cast<int>(c.text.size()) - 1);
        XmlParser parser;
        parser.setNotify(none);
        const size_t before = liveBytes;
        peakBytes = before;
        EXPECT_EQ(parser.parse(c.text, 0, static_cast<int>(c.text.size()) - 1), expected) << c.label;
        const size_t beyond = peakBytes - before;
        EXPECT_LT(beyond, c.text.size()) << c.label << ": " << beyond << " bytes beyond a text of " << c.text.size();
    }
}
