#pragma once
// The reader of the program's XML files (model definitions, installations,
// config.xml). It knows elements, attribute texts and comments and nothing
// else: no declaration, processing instruction, document type, CDATA, entity
// or character reference. An element ends at the first closing tag of its own
// name, so an element cannot hold an element of the same name. Any failure is
// a plain false; what the receiver was told before it stays told.
//
// Callers hand it the whole file with its lines joined and the line breaks
// dropped (readJoinedLines in platform/JoinedLines.h).

#include "model/XmlNotify.h"

#include <string_view>

class ClosingTags;

class XmlParser {
public:
    // Nesting deeper than this is refused, so a hostile file cannot exhaust
    // the stack.
    static constexpr int MaxDepth = 256;

    XmlParser() = default;

    // Without a receiver parse only checks the text.
    void setNotify(XmlNotify* receiver);

    // Reads the characters first to last of text (both included) and reports
    // the elements found. Callers pass first 0 and last = size - 1.
    bool parse(std::string_view text, int first, int last);

    // Index of the first occurrence of pattern lying wholly within the
    // characters from..to of text, or -1. Gives -1 at once unless to - from is
    // at least the pattern's length.
    static int findString(std::string_view pattern, std::string_view text, int from, int to);

private:
    bool parseRange(std::string_view text, size_t first, size_t last, int depth, ClosingTags& closingTags);

    XmlNotify* notify = nullptr;
};
