// The one crossing between file text and window text.

#include "tests/gui/GuiHarness.h"

#include "panels/toolkit/Text1252.h"
#include "panels/toolkit/TypedText.h"

#include <gtest/gtest.h>

TEST(Text1252, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    std::string back;
    EXPECT_TRUE(toStdChecked(toWx(all), back));
    EXPECT_EQ(back, all);
}

TEST(Text1252, MapsTheWindowsRangeAndTakesNothingItCannotHold)
{
    EXPECT_EQ(toWx("\x80\x8a\x9f"), wxString::FromUTF8("\xe2\x82\xac\xc5\xa0\xc5\xb8"));
    EXPECT_EQ(toWx("\xe7\xf1"), wxString::FromUTF8("\xc3\xa7\xc3\xb1"));
    // A character outside the code page: no text at all, not one with
    // something else in its place.
    const wxString mixed = wxString::FromUTF8("a\xe4\xb8\xad" "b\xe2\x82\xac\xe6\x97\xa5\xe4\xb8\xad");
    std::string result = "old";
    EXPECT_FALSE(toStdChecked(mixed, result));
    EXPECT_EQ(result, "");
    // What is outside, each character once.
    EXPECT_EQ(outside1252(mixed), wxString::FromUTF8("\xe4\xb8\xad\xe6\x97\xa5"));
}

TEST(TypedText, RefusesTextOutsideTheCodePageNamingTheCharacters)
{
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    std::string text;
    EXPECT_FALSE(TypedText::take(wxString::FromUTF8("\xe6\x97\xa5\xe6\x9c\xac \xe2\x82\xac" "uro"), text));
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Error");
    EXPECT_EQ(dialogs.seen()[0].shownMessage,
              wxString::FromUTF8("I couldn't use this text, it has characters outside Windows-1252: "
                                 "\xe6\x97\xa5\xe6\x9c\xac"));
    EXPECT_TRUE(TypedText::take(wxString::FromUTF8("Ni\xc3\xb1o \xe2\x82\xac"), text));
    EXPECT_EQ(text, "Ni\xf1o \x80");
    EXPECT_EQ(dialogs.seen().size(), 1u);
}
