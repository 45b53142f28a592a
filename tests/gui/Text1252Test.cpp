// The one crossing between file text and window text.

#include "panels/toolkit/Text1252.h"

#include <gtest/gtest.h>

TEST(Text1252, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(toStd(toWx(all)), all);
}

TEST(Text1252, MapsTheWindowsRangeAndReplacesWhatItCannotHold)
{
    EXPECT_EQ(toWx("\x80\x8a\x9f"), wxString::FromUTF8("\xe2\x82\xac\xc5\xa0\xc5\xb8"));
    EXPECT_EQ(toWx("\xe7\xf1"), wxString::FromUTF8("\xc3\xa7\xc3\xb1"));
    // A character outside the code page: one '?' in its place.
    EXPECT_EQ(toStd(wxString::FromUTF8("a\xe4\xb8\xad" "b")), "a?b");
}
