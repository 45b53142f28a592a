#include "platform/GifDecoder.h"
#include "platform/PictureSize.h"

#include "tests/platform/DeclaredPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace declared;

// Four colours: black, white, red, blue.
const std::string Four("\x00\x00\x00\xFF\xFF\xFF\xC0\x20\x20\x20\x20\xC0", 12);

} // namespace

// A good GIF's first image comes out pixel for pixel: in rows or
// interlaced, in the file's colours or its own, with a transparent colour,
// with a table that fills its 4096 codes and starts again or stays full,
// and followed by further frames and comments, which are passed over.
TEST(GifDecoder, DecodesTheFirstImageOfAGoodFileExactly)
{
    const std::vector<uint8_t> small = gifPattern(37, 23, 4);
    const std::vector<uint8_t> noise = gifPattern(300, 200, 256);
    const std::vector<uint8_t> other(37 * 23, 3);
    struct Good {
        const char* what;
        std::string file;
        uint32_t width;
        uint32_t height;
        const std::vector<uint8_t>* pixels;
        std::string colours;
        int transparent;
    };
    const std::vector<Good> cases = {
        {"in rows", gifFile(37, 23, Four, gifImage(0, 0, 37, 23, lzwData(small, 2))), 37, 23, &small, Four,
         GifLayout::Opaque},
        {"interlaced", gifFile(37, 23, Four, gifImage(0, 0, 37, 23, lzwData(interlacedOrder(small, 37, 23), 2), true)),
         37, 23, &small, Four, GifLayout::Opaque},
        {"a colour table of its own",
         gifFile(40, 30, "", gifImage(3, 7, 37, 23, lzwData(small, 2), false, gifPalette(4))),
         37, 23, &small, gifPalette(4), GifLayout::Opaque},
        {"a transparent colour", gifFile(37, 23, Four, gifControl(2) + gifImage(0, 0, 37, 23, lzwData(small, 2))), 37,
         23, &small, Four, 2},
        {"256 colours, the table cleared when full",
         gifFile(300, 200, gifPalette(256), gifImage(0, 0, 300, 200, lzwData(noise, 8))), 300, 200, &noise,
         gifPalette(256), GifLayout::Opaque},
        {"256 colours, the table kept full",
         gifFile(300, 200, gifPalette(256), gifImage(0, 0, 300, 200, lzwData(noise, 8, false))), 300, 200, &noise,
         gifPalette(256), GifLayout::Opaque},
        {"several frames and comments",
         gifFile(37, 23, Four,
                 gifComment("made for a test") + gifImage(0, 0, 37, 23, lzwData(small, 2)) + gifControl(1) +
                     gifImage(0, 0, 37, 23, lzwData(other, 2)) + gifComment("the end")),
         37, 23, &small, Four, GifLayout::Opaque},
        {"an older version", gifFile(37, 23, Four, gifImage(0, 0, 37, 23, lzwData(small, 2)), "GIF87a"), 37, 23, &small,
         Four, GifLayout::Opaque},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.what);
        GifDecoder decoder;
        ASSERT_TRUE(decoder.decode(c.file)) << decoder.getLastError();
        EXPECT_EQ(decoder.getWidth(), c.width);
        EXPECT_EQ(decoder.getHeight(), c.height);
        EXPECT_EQ(decoder.getIndices(), *c.pixels);
        EXPECT_EQ(decoder.getColours(), c.colours);
        EXPECT_EQ(decoder.getTransparent(), c.transparent);
        EXPECT_TRUE(PictureSize::affordable(c.file, PictureSize::Kind::Gif));
    }
}

// What a pixel looks like: its colour, and transparent only in the colour
// the graphic control block names.
TEST(GifDecoder, GivesEachPixelItsColourAndTheTransparentOneNoAlpha)
{
    const std::vector<uint8_t> pixels = {0, 1, 2, 3, 2, 1};
    GifDecoder decoder;
    ASSERT_TRUE(decoder.decode(gifFile(3, 2, Four, gifControl(2) + gifImage(0, 0, 3, 2, lzwData(pixels, 2)))));
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 255, 0xFF, 0xFF, 0xFF, 255, 0xC0, 0x20, 0x20, 0,
                                           0x20, 0x20, 0xC0, 255, 0xC0, 0x20, 0x20, 0,   0xFF, 0xFF, 0xFF, 255};
    // Colour and alpha of each pixel as the windows draw it.
    std::vector<uint8_t> drawn;
    for (const uint8_t index : decoder.getIndices()) {
        for (int c = 0; c < 3; ++c)
            drawn.push_back(static_cast<uint8_t>(decoder.getColours().at(3 * size_t{index} + c)));
        drawn.push_back(index == decoder.getTransparent() ? 0 : 255);
    }
    EXPECT_EQ(drawn, expected);
}

// Codes that say exactly the image's pixels, with the end code left out
// after the last one, as some encoders write them: the bits left of the
// last byte are padding.
TEST(GifDecoder, TakesCodesWhoseEndCodeIsLeftOut)
{
    // Clear, 0, 1 and 2 of 3 bits, then 3 and 0 of 4: 20 bits, 4 of padding.
    GifDecoder decoder;
    ASSERT_TRUE(decoder.decode(gifFile(5, 1, Four, gifImage(0, 0, 5, 1, gifCodes({4, 0, 1, 2, 3, 0})))))
        << decoder.getLastError();
    EXPECT_EQ(decoder.getIndices(), (std::vector<uint8_t>{0, 1, 2, 3, 0}));
    // Exactly two bytes, no padding.
    ASSERT_TRUE(decoder.decode(gifFile(4, 1, Four, gifImage(0, 0, 4, 1, gifCodes({4, 0, 1, 2, 3})))))
        << decoder.getLastError();
    EXPECT_EQ(decoder.getIndices(), (std::vector<uint8_t>{0, 1, 2, 3}));
}

// A damaged or hostile GIF gives no picture at all, never a part of one,
// and never a pixel of memory the decoder did not fill. The first is the
// file as found: 2000 x 2000 pixels in some 2 KB, its codes ending long
// before its last pixel.
TEST(GifDecoder, RefusesEveryDamagedFileWhole)
{
    for (const DamagedGif& c : damagedGifs()) {
        SCOPED_TRACE(c.what);
        GifDecoder decoder;
        EXPECT_FALSE(decoder.decode(c.file));
        EXPECT_FALSE(decoder.getLastError().empty());
        EXPECT_TRUE(decoder.getIndices().empty());
        EXPECT_EQ(decoder.getWidth(), 0u);
    }
}

// A GIF whose first image is whole is shown as the toolkit's decoder and
// other programs show it, however odd the rest of the file: that image,
// 40 x 30, pixel for pixel, and nothing after its last pixel read. Each
// of these was refused, the map left blank with no word.
TEST(GifDecoder, ShowsTheWholeFirstImageOfAFileOtherProgramsShow)
{
    for (const ShownGif& c : shownGifs()) {
        SCOPED_TRACE(c.what);
        GifDecoder decoder;
        if (!decoder.decode(c.file)) {
            ADD_FAILURE() << decoder.getLastError();
            continue;
        }
        EXPECT_EQ(decoder.getWidth(), 40u);
        EXPECT_EQ(decoder.getHeight(), 30u);
        EXPECT_EQ(decoder.getIndices(), shownGifPixels());
        EXPECT_EQ(decoder.getColours(), shownGifColours());
        EXPECT_EQ(decoder.getTransparent(), c.transparent);
        EXPECT_TRUE(PictureSize::affordable(c.file, PictureSize::Kind::Gif));
    }
}

// Comments and other extensions are walked over by their lengths, whatever
// their number: a file of tens of thousands of them is the picture after
// them. (A file of millions is measured in bench_gui_pictures.)
TEST(GifDecoder, PassesOverAnyNumberOfComments)
{
    std::string comments;
    for (int i = 0; i < 50'000; ++i)
        comments += gifComment("a comment of no use to anybody");
    const std::vector<uint8_t> small = gifPattern(37, 23, 4);
    const std::string file = gifFile(37, 23, Four, comments + gifImage(0, 0, 37, 23, lzwData(small, 2)) + comments);
    GifDecoder decoder;
    ASSERT_TRUE(decoder.decode(file)) << decoder.getLastError();
    EXPECT_EQ(decoder.getIndices(), small);
    EXPECT_EQ(PictureSize::declared(file, PictureSize::Kind::Gif), 37u * 23u);
}

// An animated map of 90 frames of 800 x 600 is its first frame: only that
// one is decoded, so only that one counts against the size limit.
TEST(GifDecoder, AnAnimatedPictureIsItsFirstFrame)
{
    std::string frames;
    for (int i = 0; i < 90; ++i)
        frames += gifControl(3) + gifImage(0, 0, 800, 600, uniformData(800 * 600));
    const std::string file = gifFile(800, 600, Four, frames);
    EXPECT_EQ(PictureSize::declared(file, PictureSize::Kind::Gif), 800u * 600u);
    GifDecoder decoder;
    ASSERT_TRUE(decoder.decode(file)) << decoder.getLastError();
    EXPECT_EQ(decoder.getWidth(), 800u);
    EXPECT_EQ(decoder.getHeight(), 600u);
    EXPECT_EQ(decoder.getIndices(), std::vector<uint8_t>(800 * 600, 0));
    EXPECT_EQ(decoder.getTransparent(), 3);
}

// A picture whose screen is larger than any plan is not decoded, though its
// codes are sound: the screen holds the first frame, and a picture of ours
// never fills more. A first frame larger than its screen, or placed past
// it, grows the screen, and the screen so grown is what counts.
TEST(GifDecoder, RefusesAPictureLargerThanAnyPlanUndecoded)
{
    GifDecoder decoder;
    EXPECT_FALSE(decoder.decode(gif(8000, 5001, gifFilledFrame(40, 30))));
    EXPECT_TRUE(decoder.decode(gif(8000, 5000, gifFilledFrame(40, 30)))) << decoder.getLastError();
    const std::string huge = gifDescriptor(8000, 5001) + uniformData(40'005'000);
    EXPECT_FALSE(decoder.decode(gif(40, 30, huge)));
    EXPECT_FALSE(decoder.decode(gif(8000, 5000, gifImage(7961, 0, 40, 30, uniformData(40 * 30)))));
    EXPECT_TRUE(decoder.decode(gif(8000, 5000, gifImage(7960, 0, 40, 30, uniformData(40 * 30)))))
        << decoder.getLastError();
}
