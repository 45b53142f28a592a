#include "model/ClosingTags.h"
#include "model/XmlParser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The plain search the reader's rule is written in: the first whole
// "</name>" within the range.
size_t plainFind(const std::string& text, const std::string& name, size_t from, size_t last)
{
    const int at = XmlParser::findString("</" + name + ">", text, static_cast<int>(from), static_cast<int>(last));
    return at < 0 ? ClosingTags::npos : static_cast<size_t>(at);
}

} // namespace

// Texts of the few characters that make and break closing tags, tags that
// share their '>' ("</a</b>" closes both "a</b" and "b") and names that hold
// '<' or '/': every name at every range gives what the plain search gives.
TEST(ClosingTags, FindWhatThePlainSearchFinds)
{
    std::mt19937 random(31);
    const char alphabet[] = "<</>>ab ";
    std::uniform_int_distribution<size_t> letter(0, sizeof alphabet - 2);
    std::uniform_int_distribution<size_t> length(0, 24);
    const std::string names[] = {"", "a", "b", "ab", "ba", "/", "a/", "a</b", "</a", "<", "a b", "aa"};
    size_t found = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text;
        for (size_t n = length(random); n > 0; --n)
            text += alphabet[letter(random)];
        if (text.empty())
            continue;
        // The index of the whole text and of a range inside it.
        const size_t first = round % 3 == 0 ? std::min<size_t>(2, text.size() - 1) : 0;
        const size_t last = round % 5 == 0 && text.size() > first + 3 ? text.size() - 3 : text.size() - 1;
        const ClosingTags tags(text, first, last);
        for (const std::string& name : names) {
            for (size_t from = first; from <= last; ++from) {
                for (size_t to = from; to <= last; ++to) {
                    const size_t expected = plainFind(text, name, from, to);
                    ASSERT_EQ(tags.find(name, from, to), expected)
                        << "text \"" << text << "\" name \"" << name << "\" " << from << ".." << to;
                    found += expected != ClosingTags::npos;
                }
            }
        }
    }
    // The texts are not all misses.
    EXPECT_GT(found, 1000u);
}

TEST(ClosingTags, AnEmptyRangeHoldsNoTag)
{
    const std::string text = ">x</a>";
    EXPECT_EQ(ClosingTags(text, 5, 0).find("a", 0, 5), ClosingTags::npos);
    EXPECT_EQ(ClosingTags(text, 0, 5).find("a", 0, 5), 2u);
    EXPECT_EQ(ClosingTags("", 0, 0).find("a", 0, 0), ClosingTags::npos);
}
