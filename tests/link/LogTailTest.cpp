#include "link/LogTail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Whatever the sizes of the pieces appended, the tail is exactly the last
// characters of all of them, up to its limit.
TEST(LogTail, KeepsTheLastCharactersOfWhateverIsAppended)
{
    constexpr size_t Limit = 100;
    const std::vector<std::vector<size_t>> runs = {
        {},
        {1, 7, 30},
        {99, 1, 1},
        {100},
        {101, 3},
        {250, 1},
        {3, 205, 40, 40, 40, 40, 40, 40, 40},
        std::vector<size_t>(1000, 13),
    };
    int seed = 0;
    for (const auto& sizes : runs) {
        LogTail tail(Limit);
        std::string all;
        for (size_t size : sizes) {
            std::string piece;
            for (size_t i = 0; i < size; ++i)
                piece += static_cast<char>('a' + (seed++ % 26));
            tail.append(piece);
            all += piece;
        }
        const std::string expected = all.size() > Limit ? all.substr(all.size() - Limit) : all;
        EXPECT_EQ(tail.text(), expected) << sizes.size() << " pieces";
        EXPECT_EQ(tail.length(), expected.size());
        tail.removeFront(10);
        EXPECT_EQ(tail.text(), expected.size() > 10 ? expected.substr(10) : "");
    }
}
