// The XML reader on arbitrary text: it must never crash, read outside the
// text or report an unbalanced element sequence, and it reports what the
// literal rule, the plain forward search for every closing tag, reports.

#include "model/ClosingTags.h"
#include "model/XmlParser.h"
#include "tests/model/PlainXmlReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

class BalanceChecker : public XmlNotify {
public:
    explicit BalanceChecker(std::string_view text) : text(text) {}

    void foundNode(std::string_view name, std::string_view attributes) override
    {
        inside(name);
        inside(attributes);
        open.push_back({name, attributes});
    }

    void foundElement(std::string_view name, std::string_view value, std::string_view attributes) override
    {
        inside(name);
        inside(value);
        inside(attributes);
        // A leaf's value never holds an element.
        if (value.find('<') != std::string_view::npos)
            std::abort();
    }

    void endNode(std::string_view name, std::string_view attributes) override
    {
        if (open.empty() || open.back().first != name || open.back().second != attributes)
            std::abort();
        open.pop_back();
    }

    bool balanced() const { return open.empty(); }
    size_t depth() const { return open.size(); }

private:
    void inside(std::string_view view) const
    {
        if (view.empty())
            return;
        if (view.data() < text.data() || view.data() + view.size() > text.data() + text.size())
            std::abort();
    }

    std::string_view text;
    std::vector<std::pair<std::string_view, std::string_view>> open;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so reading past it is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    BalanceChecker checker(text);
    XmlParser parser;
    parser.setNotify(&checker);
    const bool ok = parser.parse(text, 0, static_cast<int>(text.size()) - 1);
    if (ok && !checker.balanced())
        std::abort();
    if (checker.depth() > static_cast<size_t>(XmlParser::MaxDepth))
        std::abort();

    XmlParser silent;
    if (silent.parse(text, 0, static_cast<int>(text.size()) - 1) != ok)
        std::abort();

    if (!text.empty()) {
        CallLines got;
        parser.setNotify(&got);
        parser.parse(text, 0, static_cast<int>(text.size()) - 1);
        CallLines expected;
        PlainReader plain(text, expected);
        if (plain.parse(0, static_cast<int>(text.size()) - 1) != ok || got.lines != expected.lines)
            std::abort();
        // The walk's own answers, not its fallback to the plain search.
        if (ClosingTags::fallbacks() != 0)
            std::abort();
    }
    return 0;
}
