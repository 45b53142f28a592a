#pragma once
// Receiver of the XML reader. The reader reports every element in text order:
// an element with child elements as foundNode before its children and endNode
// after them, a leaf element (text content only) as foundElement.
//
// Every text is a view into the buffer being parsed and is valid only during
// the call: a receiver copies what it keeps (std::string(view), or assign it).
// Values and attribute texts are raw: exactly the characters between the tags
// or after the tag name, nothing trimmed or decoded.

#include <string_view>

class XmlNotify {
public:
    virtual void foundNode(std::string_view name, std::string_view attributes) = 0;
    virtual void foundElement(std::string_view name, std::string_view value, std::string_view attributes) = 0;
    virtual void endNode(std::string_view name, std::string_view attributes) = 0;

protected:
    // Receivers are never deleted through this interface.
    ~XmlNotify() = default;
};
