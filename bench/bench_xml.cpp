// Speed of the XML reader on a generated model-like text of about 5 MB, side
// by side with expat reading the same bytes. Two shapes: a deep tree of
// groups and subgroups, and a flat list of codes under one element. A third
// text, crafted rather than model-like, nests elements almost as deep as the
// reader allows around one long value of '/' and many short elements: the
// time per byte must not grow with the size nor with the nesting.

#include "model/XmlParser.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

namespace {

constexpr size_t TargetSize = 5 * 1024 * 1024;

void appendCode(std::string& text, int n)
{
    const std::string id = std::to_string(n);
    text += "\t\t<codi id='" + id + "' caract='noedit'>";
    text += "<descr>Code number " + id + " of the panel</descr>";
    text += "<eeprom>" + std::to_string(1000 + n % 4000) + "</eeprom>";
    text += "<kpaddress usuari='0'>" + std::to_string(n % 999) + "</kpaddress>";
    text += "<tipus>nibble4</tipus><val>12</val><omplir caract='F' dreta='1'/>";
    text += "</codi>";
}

// Groups nested four levels deep, each level with a few codes of its own.
std::string deepText()
{
    std::string text = "<!-- generated --><model id='KX100' versio='2'><descr>Bench panel</descr>";
    int code = 0;
    int group = 0;
    while (text.size() < TargetSize) {
        text += "<grup id='" + std::to_string(group++) + "'><descr>Group</descr>";
        for (int i = 0; i < 4; ++i)
            appendCode(text, code++);
        text += "<subgrup id='s'><descr>Subgroup</descr>";
        for (int i = 0; i < 4; ++i)
            appendCode(text, code++);
        text += "<intgrup id='i'><descr>Inner</descr>";
        for (int i = 0; i < 4; ++i)
            appendCode(text, code++);
        text += "<bits type='bits'><bitdescr bit='0'>Zone</bitdescr>";
        for (int i = 0; i < 4; ++i)
            appendCode(text, code++);
        text += "</bits></intgrup></subgrup></grup>";
    }
    text += "</model>";
    return text;
}

// One element holding every code.
std::string flatText()
{
    std::string text = "<model id='KX100' versio='2'><descr>Bench panel</descr><grup id='all'>";
    int code = 0;
    while (text.size() < TargetSize)
        appendCode(text, code++);
    text += "</grup></model>";
    return text;
}

// Levels of elements, each of its own name, around content of the given size.
constexpr int NestedLevels = 250;

std::string nestedText(size_t contentBytes)
{
    std::string text;
    for (int i = 0; i < NestedLevels; ++i)
        text += "<level" + std::to_string(i) + ">";
    // Half one value of slashes, half closing tags of empty elements.
    text += "<value>";
    text.append(contentBytes / 2, '/');
    text += "</value>";
    while (text.size() < contentBytes)
        text += "<x></x>";
    for (int i = NestedLevels - 1; i >= 0; --i)
        text += "</level" + std::to_string(i) + ">";
    return text;
}

const std::string& text(int shape)
{
    static const std::string deep = deepText();
    static const std::string flat = flatText();
    return shape == 0 ? deep : flat;
}

struct Counter : XmlNotify {
    size_t nodes = 0;
    size_t leaves = 0;
    size_t bytes = 0;
    void foundNode(std::string_view, std::string_view attributes) override
    {
        ++nodes;
        bytes += attributes.size();
    }
    void foundElement(std::string_view, std::string_view value, std::string_view attributes) override
    {
        ++leaves;
        bytes += value.size() + attributes.size();
    }
    void endNode(std::string_view, std::string_view) override {}
};

void ownReader(benchmark::State& state)
{
    const std::string& input = text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Counter counter;
        XmlParser parser;
        parser.setNotify(&counter);
        if (!parser.parse(input, 0, static_cast<int>(input.size()) - 1))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(counter.bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(state.range(0) == 0 ? "deep" : "flat");
}

struct ExpatCounter {
    size_t elements = 0;
    size_t bytes = 0;
};

void XMLCALL expatStart(void* data, const XML_Char*, const XML_Char** attributes)
{
    auto* counter = static_cast<ExpatCounter*>(data);
    ++counter->elements;
    for (; *attributes; ++attributes)
        ++counter->bytes;
}

void XMLCALL expatEnd(void*, const XML_Char*) {}

void XMLCALL expatText(void* data, const XML_Char*, int length)
{
    static_cast<ExpatCounter*>(data)->bytes += static_cast<size_t>(length);
}

void expatReader(benchmark::State& state)
{
    const std::string& input = text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ExpatCounter counter;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counter);
        XML_SetElementHandler(parser, expatStart, expatEnd);
        XML_SetCharacterDataHandler(parser, expatText);
        if (XML_Parse(parser, input.data(), static_cast<int>(input.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("expat parse failed");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counter.bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(state.range(0) == 0 ? "deep" : "flat");
}

} // namespace

void ownReaderNested(benchmark::State& state)
{
    const std::string input = nestedText(static_cast<size_t>(state.range(0)) * 1024 * 1024);
    for (auto _ : state) {
        Counter counter;
        XmlParser parser;
        parser.setNotify(&counter);
        if (!parser.parse(input, 0, static_cast<int>(input.size()) - 1) || counter.nodes != NestedLevels)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(counter.bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(std::to_string(state.range(0)) + " MB nested " + std::to_string(NestedLevels) + " deep");
}

BENCHMARK(ownReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ownReaderNested)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(expatReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
