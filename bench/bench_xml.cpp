// Speed of the XML reader on a generated model-like text of about 5 MB, side
// by side with expat reading the same bytes. Two shapes: a deep tree of
// groups and subgroups, and a flat list of codes under one element. A third
// text, crafted rather than model-like, nests elements almost as deep as the
// reader allows around one long value of '/' and many short elements: the
// time per byte must not grow with the size nor with the nesting.
//
// Then five texts of 40 MB each, ordinary and hostile, against one anchor:
// expat reading 40 MB of small elements. Each must be read in no more time
// than the anchor takes, with a peak of memory beyond the text under twice
// the text's size. The memory is the peak of live heap bytes during one read
// over those live before it, counted by this program's own operator new and
// by expat's memory functions: exact and the same on every run, unlike the
// resident size, which the allocator's reuse of freed pages blurs. The
// program ends with one line per text saying where it stands.

#include "model/XmlParser.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

// Every heap byte of the program is counted: the live total and its peak.
namespace heap {
size_t live = 0;
size_t peak = 0;

void* take(size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    live += malloc_usable_size(block);
    peak = std::max(peak, live);
    return block;
}

void give(void* block)
{
    if (block == nullptr)
        return;
    live -= malloc_usable_size(block);
    std::free(block);
}

// The peak since now, over what is live now.
struct Watch {
    size_t base = live;
    Watch() { peak = live; }
    size_t beyond() const { return peak - base; }
};
} // namespace heap

void* operator new(size_t size)
{
    return heap::take(size);
}
void* operator new[](size_t size)
{
    return heap::take(size);
}
void operator delete(void* block) noexcept
{
    heap::give(block);
}
void operator delete[](void* block) noexcept
{
    heap::give(block);
}
void operator delete(void* block, size_t) noexcept
{
    heap::give(block);
}
void operator delete[](void* block, size_t) noexcept
{
    heap::give(block);
}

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

namespace {

// The texts of 40 MB (4 MB in the test run's short pass).
size_t largeSize()
{
    return (std::getenv("KESTRIN_BENCH_SHORT") != nullptr ? 4 : 40) * size_t{1024 * 1024};
}

enum Large { PlainText, CloseFlood, SmallElements, ClosingTagRun, Nested, LargeCount };

const char* const LargeNames[LargeCount] = {"plain text", "flood of \"</\"", "small elements", "closing tags",
                                            "nested"};

// What the reader gives on each: the flood and the closing tags are read
// to their end though they fail.
const bool LargeResults[LargeCount] = {true, true, true, false, true};

std::string largeText(Large kind)
{
    const size_t size = largeSize();
    std::string text;
    text.reserve(size + 64);
    switch (kind) {
    case PlainText:
        // One value of words, as a long description.
        text = "<descr>";
        while (text.size() < size)
            text += "the quick brown fox jumps over the lazy dog, ";
        text += "</descr>";
        break;
    case CloseFlood:
        // A comment holding nothing but "</", in an installation's root.
        text = "<instalacio><!-- ";
        while (text.size() < size)
            text += "</";
        text += " --><descr>x</descr></instalacio>";
        break;
    case SmallElements:
        text = "<r>";
        while (text.size() < size)
            text += "<a>1</a>";
        text += "</r>";
        break;
    case ClosingTagRun:
        while (text.size() < size)
            text += "</x>";
        break;
    case Nested:
        text = nestedText(size);
        break;
    default:
        break;
    }
    return text;
}

const std::string& large(Large kind)
{
    static std::string texts[LargeCount];
    if (texts[kind].empty())
        texts[kind] = largeText(kind);
    return texts[kind];
}

// The best time and the peak memory of each text, for the closing lines.
struct Figure {
    double seconds = 0;
    size_t beyond = 0;
    size_t size = 0;
};
std::map<int, Figure> figures;
constexpr int ExpatAnchor = -1;

void record(int key, double seconds, size_t beyond, size_t size)
{
    Figure& figure = figures[key];
    if (figure.size == 0 || seconds < figure.seconds)
        figure.seconds = seconds;
    figure.beyond = std::max(figure.beyond, beyond);
    figure.size = size;
}

void ownReaderLarge(benchmark::State& state)
{
    const Large kind = static_cast<Large>(state.range(0));
    const std::string& input = large(kind);
    size_t beyond = 0;
    for (auto _ : state) {
        Counter counter;
        XmlParser parser;
        parser.setNotify(&counter);
        const heap::Watch watch;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = parser.parse(input, 0, static_cast<int>(input.size()) - 1);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        beyond = watch.beyond();
        record(kind, took.count(), beyond, input.size());
        if (ok != LargeResults[kind])
            state.SkipWithError("the reader gave the wrong result");
        benchmark::DoNotOptimize(counter.bytes);
    }
    state.counters["peak_MB"] = static_cast<double>(beyond) / (1024 * 1024);
    state.counters["peak_per_text"] = static_cast<double>(beyond) / static_cast<double>(input.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(std::to_string(input.size() >> 20) + " MB " + LargeNames[kind]);
}

void* XMLCALL expatMalloc(size_t size)
{
    void* block = std::malloc(size);
    if (block != nullptr) {
        heap::live += malloc_usable_size(block);
        heap::peak = std::max(heap::peak, heap::live);
    }
    return block;
}

void* XMLCALL expatRealloc(void* block, size_t size)
{
    const size_t old = block != nullptr ? malloc_usable_size(block) : 0;
    void* moved = std::realloc(block, size);
    if (moved != nullptr) {
        heap::live = heap::live - old + malloc_usable_size(moved);
        heap::peak = std::max(heap::peak, heap::live);
    }
    return moved;
}

void XMLCALL expatFree(void* block)
{
    heap::give(block);
}

// The anchor: expat on the 40 MB of small elements, its memory counted too.
void expatSmallElements(benchmark::State& state)
{
    const std::string& input = large(SmallElements);
    const XML_Memory_Handling_Suite memory = {expatMalloc, expatRealloc, expatFree};
    size_t beyond = 0;
    for (auto _ : state) {
        ExpatCounter counter;
        const heap::Watch watch;
        const auto start = std::chrono::steady_clock::now();
        XML_Parser parser = XML_ParserCreate_MM(nullptr, &memory, nullptr);
        XML_SetUserData(parser, &counter);
        XML_SetElementHandler(parser, expatStart, expatEnd);
        XML_SetCharacterDataHandler(parser, expatText);
        const bool ok = XML_Parse(parser, input.data(), static_cast<int>(input.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        beyond = watch.beyond();
        record(ExpatAnchor, took.count(), beyond, input.size());
        if (!ok)
            state.SkipWithError("expat parse failed");
        benchmark::DoNotOptimize(counter.bytes);
    }
    state.counters["peak_MB"] = static_cast<double>(beyond) / (1024 * 1024);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(std::to_string(input.size() >> 20) + " MB small elements, expat");
}

} // namespace

BENCHMARK(expatSmallElements)->Unit(benchmark::kMillisecond);
BENCHMARK(ownReaderLarge)->DenseRange(0, LargeCount - 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Where each large text stands against its anchors: expat's time on the
    // small elements, and twice the text's size.
    const auto anchor = figures.find(ExpatAnchor);
    if (anchor != figures.end())
        std::printf("xml anchor: expat reads %zu MB of small elements in %.0f ms (peak %.1f MB beyond the text)\n",
                    anchor->second.size >> 20, anchor->second.seconds * 1e3,
                    static_cast<double>(anchor->second.beyond) / (1024 * 1024));
    for (int kind = 0; kind < LargeCount; ++kind) {
        const auto own = figures.find(kind);
        if (own == figures.end())
            continue;
        const Figure& figure = own->second;
        std::printf("xml %-16s %3zu MB: %6.0f ms", LargeNames[kind], figure.size >> 20, figure.seconds * 1e3);
        if (anchor != figures.end())
            std::printf(" = %.2f of expat's time (%s)", figure.seconds / anchor->second.seconds,
                        figure.seconds <= anchor->second.seconds ? "within" : "OVER");
        const double share = static_cast<double>(figure.beyond) / static_cast<double>(figure.size);
        std::printf("; peak %.1f MB beyond the text = %.2f of its size (%s twice)\n",
                    static_cast<double>(figure.beyond) / (1024 * 1024), share, share < 2 ? "under" : "OVER");
    }
    return 0;
}
