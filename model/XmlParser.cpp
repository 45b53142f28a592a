/*
 * Reads XML text by recursive descent and reports its elements to the receiver as it goes. parse
 * clamps the range and builds one index of closing tags, which parseRange shares across all
 * levels. That index answers by position in the sequence, so parseRange must ask it exactly once
 * per element that is not self-closing, before going into the element's children.
 */
#include "model/XmlParser.h"

#include "model/ClosingTags.h"

#include <cstring>

namespace {

constexpr size_t npos = static_cast<size_t>(-1);

// First c in text[from..last], or npos.
size_t findChar(std::string_view text, char c, size_t from, size_t last)
{
    if (from > last)
        return npos;
    const void* hit = std::memchr(text.data() + from, c, last - from + 1);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : npos;
}

} // namespace

void XmlParser::setNotify(XmlNotify* receiver)
{
    // Only the pointer is kept: the receiver must outlive the parse calls that use it.
    notify = receiver;
}

bool XmlParser::parse(std::string_view text, int first, int last)
{
    if (first < 0)
        first = 0;
    if (text.empty() || last < first) {
        // Nothing to read: only a range that starts at the beginning of the
        // text counts as a failure.
        return first != 0;
    }
    size_t lastIndex = static_cast<size_t>(last);
    if (lastIndex >= text.size())
        lastIndex = text.size() - 1;
    // The index must walk the same range with the same depth limit as parseRange, or its answers
    // would not line up with the elements read.
    ClosingTags closingTags(text, static_cast<size_t>(first), lastIndex, MaxDepth);
    return parseRange(text, static_cast<size_t>(first), lastIndex, 0, closingTags);
}

int XmlParser::findString(std::string_view pattern, std::string_view text, int from, int to)
{
    if (from < 0 || to < from || static_cast<size_t>(to) >= text.size())
        return -1;
    if (static_cast<size_t>(to - from) < pattern.size())
        return -1;
    std::string_view range = text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from) + 1);
    size_t hit = range.find(pattern);
    return hit == std::string_view::npos ? -1 : from + static_cast<int>(hit);
}

bool XmlParser::parseRange(std::string_view text, size_t first, size_t last, int depth,
                           ClosingTags& closingTags)
{
    if (depth >= MaxDepth)
        return false;
    size_t pos = first;
    while (true) {
        size_t open = findChar(text, '<', pos, last);
        // pos is still 0 only if the text starts here and nothing was read, so a text without any
        // tag fails, while plain text after the last element is accepted.
        if (open == npos)
            return pos != 0;
        size_t close = findChar(text, '>', open, last);
        if (close == npos)
            return false;

        while (isXmlComment(text, open, close)) {
            pos = close + 1;
            open = findChar(text, '<', pos, last);
            if (open == npos)
                return false; // a comment may not end a range
            close = findChar(text, '>', open, last);
            if (close == npos)
                return false;
        }

        std::string_view tag = text.substr(open + 1, close - open - 1);
        std::string_view name = tag;
        std::string_view attributes;
        size_t blank = tag.find(' ');
        if (blank != std::string_view::npos) {
            name = tag.substr(0, blank);
            attributes = tag.substr(blank + 1);
        }

        size_t end;
        // The slash belongs to whichever part ends the tag: <a b="1"/> loses it from the
        // attributes, <a/> from the name.
        if (text[close - 1] == '/') {
            if (!attributes.empty())
                attributes.remove_suffix(1);
            else
                name.remove_suffix(1);
            if (notify)
                notify->foundElement(name, std::string_view(), attributes);
            end = close;
        } else {
            size_t closing = closingTags.next(name, close, last);
            if (closing == npos)
                return false;
            std::string_view content = text.substr(close + 1, closing - close - 1);
            // Any '<' in the content makes this a node with children; otherwise it is a leaf, and
            // <a></a> reports an empty value.
            if (content.find('<') == std::string_view::npos) {
                if (notify)
                    notify->foundElement(name, content, attributes);
            } else {
                if (notify)
                    notify->foundNode(name, attributes);
                // The content holds a '<', so this range is never empty. If it fails, the node
                // already reported gets no endNode.
                if (!parseRange(text, close + 1, closing - 1, depth + 1, closingTags))
                    return false;
                if (notify)
                    notify->endNode(name, attributes);
            }
            // Index of the closing tag's '>': for "</ab>" at 10 it is 10 + 2 + 2 = 14.
            end = closing + name.size() + 2;
        }

        pos = end + 1;
        // A single character left over cannot hold a tag, so it is accepted unread.
        if (pos >= last)
            return true;
    }
}
