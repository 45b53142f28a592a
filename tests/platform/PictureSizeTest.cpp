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

// What each kind of file declares, read from its headers: every frame of a
// GIF and its screen, every picture an icon file lists, whichever way its
// bitmap header is written; a header the reader cannot follow declares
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
        {"gif of two frames", Kind::Gif, gif(400, 300, gifFrame(400, 300) + gifFrame(400, 300)), 2 * 400 * 300},
        {"gif whose second frame is huge", Kind::Gif, gif(10, 10, gifFrame(10, 10) + bigFrame), 100 + 40'008'000},
        {"gif of 1000 frames", Kind::Gif, [&] {
             std::string frames;
             for (int i = 0; i < 1000; ++i)
                 frames += gifFrame(400, 300);
             return gif(400, 300, frames);
         }(), 1000 * 400 * 300},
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
