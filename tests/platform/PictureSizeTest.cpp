#include "platform/PictureSize.h"

#include "tests/platform/DeclaredPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = PictureSize::Kind;

struct Declared {
    const char* what;
    Kind kind;
    std::string bytes;
    uint64_t pixels;
};

} // namespace

// What each kind of file declares, read from its headers: the logical
// screen of a GIF, which holds its first frame, the only one decoded (later
// frames count nothing), every picture an icon file lists, whichever way
// its bitmap header is written; a header the reader cannot follow declares
// nothing.
TEST(PictureSize, ReadsWhatTheHeadersDeclare)
{
    using namespace declared;
    const std::string bigFrame = gifFrame(8000, 5001);
    std::string coreHeader;
    putLe32(coreHeader, 12);
    putLe16(coreHeader, 300);
    putLe16(coreHeader, 200);
    putLe32(coreHeader, 0x00010001);
    const std::vector<Declared> cases = {
        {"png", Kind::Png, pngHeader(640, 480), 640 * 480},
        {"png at the limit", Kind::Png, pngHeader(8000, 5000), 40'000'000},
        {"png huge", Kind::Png, pngHeader(0x7FFFFFFF, 0x7FFFFFFF), uint64_t{0x7FFFFFFF} * 0x7FFFFFFF},
        {"png cut short", Kind::Png, pngHeader(640, 480).substr(0, 20), 0},
        {"gif", Kind::Gif, gif(400, 300), 400 * 300},
        {"gif whose screen says more", Kind::Gif, gif(20000, 20000, gifFrame(10, 10)), 20000ull * 20000},
        {"gif of two frames", Kind::Gif, gif(400, 300, gifFrame(400, 300) + gifFrame(400, 300)), 400 * 300},
        {"gif whose screen holds a huge second frame", Kind::Gif, gif(8000, 5001, gifFrame(10, 10) + bigFrame),
         40'008'000},
        {"gif of 1000 frames", Kind::Gif, [&] {
             std::string frames;
             for (int i = 0; i < 1000; ++i)
                 frames += gifFrame(400, 300);
             return gif(400, 300, frames);
         }(), 400 * 300},
        {"no gif", Kind::Gif, "GIX" + gif(10, 10).substr(3), 0},
        {"icon of two pngs", Kind::Ico, ico({pngHeader(16, 16), pngHeader(256, 256)}), 16 * 16 + 256 * 256},
        {"icon of a bitmap", Kind::Ico, ico({dibHeader(32, 64)}), 32 * 64},
        {"icon of a bottom-up bitmap", Kind::Ico, ico({dibHeader(-8000, -10002)}), 8000 * 10002},
        {"icon of an old bitmap header", Kind::Ico, ico({coreHeader}), 300 * 200},
        {"icon whose second picture is huge", Kind::Ico, ico({dibHeader(16, 32), pngHeader(20000, 20000)}),
         16 * 32 + 20000ull * 20000},
        {"icon whose picture lies past its end", Kind::Ico, ico({dibHeader(16, 32)}).substr(0, 22), 0},
        {"icon of no pictures", Kind::Ico, ico({}), 0},
        {"a png is no icon", Kind::Ico, pngHeader(16, 16), 0},
    };
    for (const Declared& c : cases) {
        EXPECT_EQ(PictureSize::declared(c.bytes, c.kind), c.pixels) << c.what;
        EXPECT_EQ(PictureSize::affordable(c.bytes, c.kind), c.pixels > 0 && c.pixels <= PictureSize::MaxPixels)
            << c.what;
    }
}

// A GIF counts its logical screen, grown to hold its first frame where it
// lies, whatever its version, as other programs show it; only the blocks up
// to that frame are read. After it, a stray byte, a graphic control block of
// another length than its own, a later frame cut short or past the screen,
// or no trailer change nothing: later frames, however many, count nothing.
// A file with no first frame to decode declares nothing.
TEST(PictureSize, AGifCountsItsScreenGrownToHoldTheFirstFrame)
{
    using namespace declared;
    const std::string first = gifFrame(10, 10);
    const std::string big = gifFrame(1000, 1000) + gifFrame(1000, 1000);
    const std::string sound = gif(1000, 1000, first + big);
    const auto withFrame = [](std::string frame, size_t at, char byte) {
        frame[at] = byte;
        return frame;
    };
    std::string tinyFrames;
    for (int i = 0; i < 40'000; ++i)
        tinyFrames += gifFrame(1, 1);
    const std::string comment = std::string("\x21\xFE\x0E", 3) + gifFrame(1000, 1000) + "\x03,;!" + '\0';
    const std::string ends = "\x02\x01\x2C\x00";
    const std::vector<Declared> cases = {
        {"sound", Kind::Gif, sound, 1'000'000},
        {"a comment holding block bytes", Kind::Gif, gif(1000, 1000, comment + first), 1'000'000},
        {"an older version's frame wider than its screen", Kind::Gif,
         "GIF87a" + gif(10, 10, gifFrame(2000, 1000)).substr(6), 2'000'000},
        {"a first frame wider than its screen", Kind::Gif, gif(1000, 1000, gifFrame(1001, 10)), 1'001'000},
        {"a first frame placed past its screen", Kind::Gif, gif(1000, 1000, gifImage(995, 998, 10, 10, ends)),
         1005ull * 1008},
        {"a stray byte between frames", Kind::Gif, gif(1000, 1000, first + "\x07" + big), 1'000'000},
        {"a zero between frames", Kind::Gif, gif(1000, 1000, first + '\0' + big), 1'000'000},
        {"a graphic control block of length 0", Kind::Gif,
         gif(1000, 1000, first + std::string("\x21\xF9\x00\x00\x00\x00\x00\x00", 8) + big), 1'000'000},
        {"a graphic control block of length 5", Kind::Gif,
         gif(1000, 1000, first + std::string("\x21\xF9\x05\x00\x00\x00\x00\x00\x00", 9) + big), 1'000'000},
        {"a graphic control block not ended", Kind::Gif,
         gif(1000, 1000, first + std::string("\x21\xF9\x04\x00\x00\x00\x00\x01\x00", 9) + big), 1'000'000},
        {"no trailer", Kind::Gif, sound.substr(0, sound.size() - 1), 1'000'000},
        {"cut in a later frame's data", Kind::Gif, sound.substr(0, sound.size() - 3), 1'000'000},
        {"cut in a later frame's descriptor", Kind::Gif, gif(1000, 1000, first + gifFrame(9, 9).substr(0, 6)),
         1'000'000},
        {"cut in a later extension", Kind::Gif, gif(1000, 1000, first + "\x21\xFE\x05" "ab"), 1'000'000},
        {"a later frame wider than its screen", Kind::Gif, gif(1000, 1000, first + gifFrame(1001, 10)), 1'000'000},
        {"a later frame of no width", Kind::Gif, gif(1000, 1000, first + gifFrame(0, 10)), 1'000'000},
        {"a later frame of code size 0", Kind::Gif, gif(1000, 1000, first + withFrame(first, 10, '\0')),
         1'000'000},
        {"40000 frames of one pixel", Kind::Gif, gif(1, 1, tinyFrames), 1},
        {"no frame", Kind::Gif, gif(1000, 1000, ""), 0},
        {"cut in an extension before any frame", Kind::Gif, gif(1000, 1000, "\x21\xFE\x05" "ab"), 0},
        {"cut in the first frame's descriptor", Kind::Gif, gif(1000, 1000, gifFrame(9, 9).substr(0, 6)), 0},
        {"a screen of no width", Kind::Gif, gif(0, 1000, first), 0},
        {"a first frame of no width", Kind::Gif, gif(1000, 1000, gifFrame(0, 10)), 0},
        {"a code size of 0", Kind::Gif, gif(1000, 1000, withFrame(first, 10, '\0')), 0},
        {"a code size of 12", Kind::Gif, gif(1000, 1000, withFrame(first, 10, '\x0C')), 0},
    };
    for (const Declared& c : cases) {
        EXPECT_EQ(PictureSize::declared(c.bytes, c.kind), c.pixels) << c.what;
        EXPECT_EQ(PictureSize::affordable(c.bytes, c.kind), c.pixels > 0 && c.pixels <= PictureSize::MaxPixels)
            << c.what;
    }
}
