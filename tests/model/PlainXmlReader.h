/*
 * Gives tests a slow but simple reference for XmlParser. PlainReader walks a range of the text,
 * recurses into each element that holds a '<', and reports to an XmlNotify; CallLines turns those
 * calls into text, so two readers agree when their strings are equal. Calls made before a failure
 * stay recorded, which lets partial results be compared too. The depth limit and findString come
 * from XmlParser itself, so an error in either would not show up as a difference.
 */
#pragma once
// The XML reader's rule read literally, to compare the reader with: every
// closing tag found by the plain forward search from the element's opening
// tag, every element's content read again by the same rule.

#include "model/XmlParser.h"

#include <string>
#include <string_view>

// Writes every call of the reader as one line.
class CallLines : public XmlNotify {
public:
    // Grows with every call and is not cleared here, so each parse to be compared needs a fresh
    // object.
    std::string lines;

    void foundNode(std::string_view name, std::string_view attributes) override
    {
        lines.append("N ").append(name).append(" [").append(attributes).append("]\n");
    }
    void foundElement(std::string_view name, std::string_view value, std::string_view attributes) override
    {
        lines.append("E ").append(name).append(" =").append(value).append(" [").append(attributes).append("]\n");
    }
    void endNode(std::string_view name, std::string_view attributes) override
    {
        lines.append("X ").append(name).append(" [").append(attributes).append("]\n");
    }
};

class PlainReader {
public:
    // Keeps references only: the text and the receiver must outlive the reader.
    PlainReader(const std::string& text, XmlNotify& notify) : text(text), notify(notify) {}

    // Both first and last are inclusive. The depth grows by one per recursion, and a failure at
    // any level ends the whole parse.
    bool parse(int first, int last, int depth = 0)
    {
        if (depth >= XmlParser::MaxDepth)
            return false;
        int pos = first;
        while (true) {
            int open = find('<', pos, last);
            // Running out of tags is success except at position 0: "no tags at all" fails, but
            // text trailing after an element is accepted.
            if (open < 0)
                return pos != 0;
            int close = find('>', open, last);
            if (close < 0)
                return false;
            // A comment ends at its first '>', which must follow "--". The least distance of 4
            // admits "<!-->", where the same two dashes open and close it.
            while (close - open >= 4 && text.compare(open + 1, 3, "!--") == 0
                   && text.compare(close - 2, 2, "--") == 0) {
                pos = close + 1;
                open = find('<', pos, last);
                // A comment must be followed by another tag within the range, so "<a>1</a><!-- c
                // -->" fails after reporting a.
                if (open < 0)
                    return false;
                close = find('>', open, last);
                if (close < 0)
                    return false;
            }
            const std::string_view tag = std::string_view(text).substr(open + 1, close - open - 1);
            std::string_view name = tag.substr(0, tag.find(' '));
            std::string_view attributes = name.size() == tag.size() ? std::string_view() : tag.substr(name.size() + 1);
            int end;
            // The slash belongs to whichever part comes last: "<a/>" gives the name "a/" and "<a
            // />" the attributes "/". With no attributes the name holds at least the slash, so
            // there is a character to remove.
            if (text[close - 1] == '/') {
                if (!attributes.empty())
                    attributes.remove_suffix(1);
                else
                    name.remove_suffix(1);
                notify.foundElement(name, "", attributes);
                end = close;
            } else {
                // The first match wins, without counting nested elements of the same name: in
                // "<a><a>1</a></a>" the outer element gets the content "<a>1", and the recursion
                // then fails.
                const int closing = XmlParser::findString("</" + std::string(name) + ">", text, close, last);
                if (closing < 0)
                    return false;
                const std::string_view content = std::string_view(text).substr(close + 1, closing - close - 1);
                if (content.find('<') == std::string_view::npos) {
                    notify.foundElement(name, content, attributes);
                } else {
                    notify.foundNode(name, attributes);
                    // On failure endNode is not called, so the record shows a node that was opened
                    // and never ended.
                    if (!parse(close + 1, closing - 1, depth + 1))
                        return false;
                    notify.endNode(name, attributes);
                }
                // Index of the closing tag's '>': in "<a>1</a>" closing is 4, so end is 4 + 1 + 2
                // = 7.
                end = closing + static_cast<int>(name.size()) + 2;
            }
            pos = end + 1;
            // Also stops when a single character is left, so a lone '<' at last is ignored instead
            // of failing for want of a '>'.
            if (pos >= last)
                return true;
        }
    }

private:
    int find(char c, int from, int last) const
    {
        if (from > last)
            return -1;
        // The search itself may run on past last; a hit out there counts as none.
        const size_t at = text.find(c, static_cast<size_t>(from));
        return at == std::string::npos || at > static_cast<size_t>(last) ? -1 : static_cast<int>(at);
    }

    const std::string& text;
    XmlNotify& notify;
};

