#include "model/XmlParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes every callback as one line: N name [attrs] / E name =value [attrs] / X name [attrs].
class TraceReceiver : public XmlNotify {
public:
    std::string trace;

    void foundNode(std::string_view name, std::string_view attributes) override
    {
        trace += "N " + std::string(name) + " [" + std::string(attributes) + "]\n";
    }
    void foundElement(std::string_view name, std::string_view value, std::string_view attributes) override
    {
        trace += "E " + std::string(name) + " =" + std::string(value) + " [" + std::string(attributes) + "]\n";
    }
    void endNode(std::string_view name, std::string_view attributes) override
    {
        trace += "X " + std::string(name) + " [" + std::string(attributes) + "]\n";
    }
};

struct ParseCase {
    const char* text;
    bool result;
    const char* trace;
};

bool parseAll(XmlParser& parser, const std::string& text)
{
    return parser.parse(text, 0, static_cast<int>(text.size()) - 1);
}

} // namespace

TEST(XmlParser, ReportsElementsInTextOrder)
{
    const ParseCase cases[] = {
        {"<a/>", true, "E a = []\n"},
        {"<a x='1'/>", true, "E a = [x='1']\n"},
        {"<a />", true, "E a = []\n"},
        {"<a></a>", true, "E a = []\n"},
        {"<a><b>1</b><c>2</c></a>", true, "N a []\nE b =1 []\nE c =2 []\nX a []\n"},
        {"<a>\t<b>1</b><c>2</c>\t</a>", true, "N a []\nE b =1 []\nE c =2 []\nX a []\n"},
        {"<b> x y </b>", true, "E b = x y  []\n"},
        {"<b>&amp;</b>", true, "E b =&amp; []\n"},
        {"<a>1</a><b>2</b>", true, "E a =1 []\nE b =2 []\n"},
        {"<a>1</a> trailing text", true, "E a =1 []\n"},
        {"junk<a>1</a>", true, "E a =1 []\n"},
        {"<g id='7' caract=\"noedit\"><c id='1'>v</c></g>", true,
         "N g [id='7' caract=\"noedit\"]\nE c =v [id='1']\nX g [id='7' caract=\"noedit\"]\n"},
        // A tab is part of the name; only a blank separates the attributes.
        {"<a\tx>1</a\tx>", true, "E a\tx =1 []\n"},
        // The attribute text is everything after the first blank.
        {"<a  x='1' >v</a>", true, "E a =v [ x='1' ]\n"},
        {"<!-- c --><a>1</a>", true, "E a =1 []\n"},
        {"<!----><!-- c --><a>1</a>", true, "E a =1 []\n"},
        {"<a><!-- c --><b>1</b></a>", true, "N a []\nE b =1 []\nX a []\n"},
        {"<a>1</a><!-- c -->", false, "E a =1 []\n"},
        {"<a><b>1</b><!-- c --></a>", false, "N a []\nE b =1 []\n"},
        // A comment ends at its first '>'.
        {"<!-- a > b --><a>1</a>", false, ""},
        {"<a><a>1</a></a>", false, "N a []\n"},
        {"<?xml version=\"1.0\"?><a>1</a>", false, ""},
        {"<a>1</a >", false, ""},
        {"<a>1", false, ""},
        {"<a", false, ""},
        {"<a><b>1</a>", false, "N a []\n"},
        {"", false, ""},
        {"no tags at all", false, ""},
        // The element after a failing one is never reached.
        {"<a>1</a><b><c></b>", false, "E a =1 []\nN b []\n"},
    };
    for (const ParseCase& c : cases) {
        TraceReceiver receiver;
        XmlParser parser;
        parser.setNotify(&receiver);
        EXPECT_EQ(parseAll(parser, c.text), c.result) << c.text;
        EXPECT_EQ(receiver.trace, c.trace) << c.text;

        XmlParser silent;
        EXPECT_EQ(parseAll(silent, c.text), c.result) << "without receiver: " << c.text;
    }
}

TEST(XmlParser, ParsesOnlyTheGivenRange)
{
    const std::string text = "<x><a>1</a><b>2</b></x>";
    TraceReceiver receiver;
    XmlParser parser;
    parser.setNotify(&receiver);
    // The range covers "<a>1</a>" alone.
    EXPECT_TRUE(parser.parse(text, 3, 10));
    EXPECT_EQ(receiver.trace, "E a =1 []\n");

    // A range that does not start the text and holds no '<' reads as done.
    receiver.trace.clear();
    EXPECT_TRUE(parser.parse("abc<a/>", 1, 2));
    EXPECT_EQ(receiver.trace, "");

    // Out-of-range limits stay inside the text.
    receiver.trace.clear();
    EXPECT_TRUE(parser.parse("<a/>", 0, 1000));
    EXPECT_EQ(receiver.trace, "E a = []\n");
}

TEST(XmlParser, CapsNestingDepth)
{
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<n" + std::to_string(i) + ">";
        text += "v";
        for (int i = levels - 1; i >= 0; --i)
            text += "</n" + std::to_string(i) + ">";
        return text;
    };
    XmlParser parser;
    EXPECT_TRUE(parseAll(parser, nested(XmlParser::MaxDepth)));
    EXPECT_FALSE(parseAll(parser, nested(XmlParser::MaxDepth + 1)));
    // A hostile depth fails without exhausting the stack.
    EXPECT_FALSE(parseAll(parser, nested(20000)));
}

TEST(XmlParser, FindStringLooksWhollyInsideTheRange)
{
    const std::string text = "ab</a>cd</a>";
    struct Case { int from; int to; int result; } cases[] = {
        {0, 11, 2},  // first occurrence
        {3, 11, 8},  // second, the first starts before from
        {0, 4, -1},  // first runs past to
        {0, 5, 2},   // ends exactly at to
        {2, 5, -1},  // to - from below the pattern's length
        {6, 11, 8},
        {-1, 11, -1},
        {0, 99, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlParser::findString("</a>", text, c.from, c.to), c.result) << c.from << ".." << c.to;
}
