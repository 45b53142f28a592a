#pragma once
// Escaping of the values the program writes into its XML files, and the
// decoding of the references found when reading them back. The XML reader
// itself hands values over raw; the installation and settings readers decode.

#include <string>
#include <string_view>

class XmlEscape {
public:
    // Appends text with '&', '<', '>' and line breaks written as references,
    // and '"' and '=' as well when the text stands inside an attribute's
    // quotes.
    static void append(std::string& out, std::string_view text, bool attribute = false);

    // Appends "<name>value</name>" with the value escaped.
    static void appendElement(std::string& out, std::string_view name, std::string_view value);

    // Replaces &lt; &gt; &amp; &quot; &apos; and numeric references
    // (&#233; &#xE9;) by their characters. A '&' that starts no known
    // reference stays as it is, so files written before escaping was
    // introduced read exactly as before.
    static std::string decode(std::string_view text);
};
