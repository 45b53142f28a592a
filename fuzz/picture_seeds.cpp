// Writes the seeds of fuzz_pictures into the folder given, from the same
// picture builders the tests use. Not part of the build; run by hand when
// the seeds change:
//   c++ -std=c++17 -I. fuzz/picture_seeds.cpp -lz -o /tmp/picture_seeds
//   /tmp/picture_seeds fuzz/corpus/pictures

#include "tests/platform/DeclaredPictures.h"

#include <fstream>
#include <string>
#include <vector>

using namespace declared;

int main(int argc, char** argv)
{
    // Exactly one argument is taken, the folder. It has to exist already, because an ofstream
    // creates files but no directories.
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    };
    const std::string four = gifPalette(4);
    const std::vector<uint8_t> small = gifPattern(24, 16, 4);
    // One encoded picture of 24 by 16, 384 pixels, goes into most of the seeds, so those differ
    // from rows.gif only in the part changed around it.
    const std::string data = lzwData(small, 2);
    const std::string sound = gifFile(24, 16, four, gifImage(0, 0, 24, 16, data));
    const std::vector<uint8_t> interlaced = interlacedOrder(small, 24, 16);
    std::string comments;
    for (int i = 0; i < 300; ++i)
        comments += gifComment("a comment");
    std::string frames;
    for (int i = 0; i < 9; ++i)
        frames += gifControl(3) + gifImage(0, 0, 80, 60, uniformData(80 * 60));
    const auto withCodeSize = [&](char codeSize) {
        std::string changed = data;
        // The first byte of the data is its code size. Only that byte changes, so the codes behind
        // it are still those written for size 2.
        changed[0] = codeSize;
        return gifFile(24, 16, four, gifImage(0, 0, 24, 16, changed));
    };

    write("short-codes-2000x2000.gif", shortCodesGif());
    write("rows.gif", sound);
    write("interlaced.gif", gifFile(24, 16, four, gifImage(0, 0, 24, 16, lzwData(interlaced, 2), true)));
    write("own-colours.gif", gifFile(30, 20, "", gifImage(3, 2, 24, 16, data, false, four)));
    write("transparent.gif", gifFile(24, 16, four, gifControl(2) + gifImage(0, 0, 24, 16, data)));
    write("table-full.gif",
          gifFile(100, 100, gifPalette(256), gifImage(0, 0, 100, 100, lzwData(gifPattern(100, 100, 256), 8))));
    write("comments.gif", gifFile(24, 16, four, comments + gifImage(0, 0, 24, 16, data) + comments));
    write("animated.gif", gifFile(80, 60, four, frames));
    write("code-size-1.gif", withCodeSize(1));
    write("code-size-9.gif", withCodeSize(9));
    // Six bytes are two RGB entries, while the pixels were made for four colours.
    write("pixel-past-table.gif", gifFile(24, 16, four.substr(0, 6), gifImage(0, 0, 24, 16, data)));
    write("cut.gif", sound.substr(0, sound.size() - 6));
    write("no-trailer.gif", sound.substr(0, sound.size() - 1));
    write("no-width.gif", gifFile(24, 16, four, gifImage(0, 0, 0, 16, data)));
    // The image starts at column 4 and is 24 wide, so it ends at 28 on a screen of 24.
    write("past-screen.gif", gifFile(24, 16, four, gifImage(4, 0, 24, 16, data)));
    write("stray-byte.gif",
          gifFile(24, 16, four, gifImage(0, 0, 24, 16, data) + "\x07" + gifImage(0, 0, 24, 16, data)));
    const std::string image = gifImage(0, 0, 24, 16, data);
    write("older-larger-than-screen.gif", gifFile(12, 8, four, image, "GIF87a"));
    // The length 9 is given because the bytes hold zeros, at which a plain literal would end. The
    // block announces five bytes where a graphic control has four.
    write("long-control.gif",
          gifFile(24, 16, four, std::string("\x21\xF9\x05\x01\x00\x00\x02\x09\x00", 9) + image));
    const std::string unended = gifFile(24, 16, four, image.substr(0, image.size() - 1));
    // Two bytes go in two steps: the image's last byte before the file is built, then the file's
    // own last byte.
    write("no-terminator.gif", unended.substr(0, unended.size() - 1));
    // 24 by 17 gives 408 pixels of codes for an image of 384, one row too many.
    write("codes-past-last-pixel.gif",
          gifFile(24, 16, four, gifImage(0, 0, 24, 16, lzwData(gifPattern(24, 17, 4), 2))));
    write("icon.png", png(16, 16));
    // An icon's bitmap header counts the colour rows and the mask rows together, so 64 stands for
    // a height of 32.
    write("lock.ico", ico({png(16, 16), dibHeader(32, 64)}));
    return 0;
}
