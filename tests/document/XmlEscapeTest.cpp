/*
 * Checks both directions of XmlEscape on text with one byte a character: append adds escaped text
 * to a string, and decode turns the references it can back into bytes.
 */
#include "document/XmlEscape.h"

#include <gtest/gtest.h>

TEST(XmlEscape, WritesMarkupCharactersAsReferences)
{
    std::string out;
    XmlEscape::append(out, "a<b & c>\"d\" '\xe9");
    EXPECT_EQ("a&lt;b &amp; c&gt;\"d\" '\xe9", out);
    out.clear();
    // With the third argument true, double quotes and the equals sign become references too; in
    // the call above, the quotes stay as written.
    XmlEscape::append(out, "say \"hi\" & <go> a=b", true);
    EXPECT_EQ("say &quot;hi&quot; &amp; &lt;go&gt; a&#61;b", out);
    out.clear();
    // Line ends become references even without the flag, while a tab passes through.
    XmlEscape::append(out, "two\r\nlines\t");
    EXPECT_EQ("two&#13;&#10;lines\t", out);
}

TEST(XmlEscape, DecodesKnownReferencesAndKeepsEverythingElse)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&#60;&#x3C;&#X3c;", "<<<"},
        {"caf&#233;", "caf\xe9"},
        {"&#8364; &#x20AC;", "\x80 \x80"},        // the euro sign has a byte of its own
        {"&#x263A;", "&#x263A;"},                   // no byte for it: left as written
        {"&#0;", "&#0;"},
        {"AT&T", "AT&T"},
        {"a & b", "a & b"},
        {"&nbsp;", "&nbsp;"},
        {"&amp", "&amp"},
        {"&&lt;", "&<"},
        {"&amp;lt;", "&lt;"},                       // decoded once, not twice
        {"&#;&#x;&#12a;", "&#;&#x;&#12a;"},
        {"&#99999999999999;", "&#99999999999999;"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, XmlEscape::decode(c.in)) << c.in;
}

TEST(XmlEscape, DecodingUndoesEscaping)
{
    // The value already holds text that looks like references: its &amp; is escaped to &amp;amp;,
    // which a single decoding turns back into &amp;.
    const std::string value = "<&>\"'&amp;\xe9\x80&#1;\r\n";
    std::string out;
    XmlEscape::append(out, value, true);
    EXPECT_EQ(value, XmlEscape::decode(out));
}
