// The toolkit objects as the controller sees them: the log pane, the timers
// and the tree.

#include "tests/gui/GuiHarness.h"
#include "tests/gui/PerturbedHeap.h"

#include "panels/toolkit/Text1252.h"
#include "app/IconFile.h"
#include "app/WxLogSink.h"
#include "app/WxTimer.h"
#include "app/WxTreeView.h"
#include "tests/document/TempDir.h"
#include "tests/platform/DeclaredPictures.h"
#include "tests/platform/HugeFile.h"
#include "panels/toolkit/ImageFile.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/quantize.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class AdaptorsTest : public ::testing::Test {
protected:
    void SetUp() override { window = new wxFrame(nullptr, wxID_ANY, "adaptors"); }
    void TearDown() override
    {
        window->Destroy();
        flushEvents();
    }
    wxFrame* window = nullptr;
};

TEST_F(AdaptorsTest, LogSinkAppendsCountsAndDropsTheOldestText)
{
    auto* pane = new wxTextCtrl(window, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_RICH2);
    WxLogSink sink(pane);
    sink.append("[10:00:00] > 01, 02\n");
    sink.append("Caf\xe9\n");
    EXPECT_EQ(sink.length(), 25u);
    sink.removeFront(20);
    EXPECT_EQ(toStd(pane->GetValue()), "Caf\xe9\n");
    EXPECT_EQ(sink.length(), 5u);
}

TEST_F(AdaptorsTest, TimerStartsStopsAndKeepsItsPeriod)
{
    wxTimer timer(window);
    WxTimer view(&timer);
    EXPECT_FALSE(view.isRunning());
    EXPECT_TRUE(view.start(20000));
    EXPECT_TRUE(view.isRunning());
    EXPECT_EQ(view.interval(), 20000);
    view.stop();
    EXPECT_FALSE(view.isRunning());
    EXPECT_EQ(view.interval(), 20000);
}

TEST_F(AdaptorsTest, TreeViewBuildsItemsAndFindsTheirParents)
{
    auto* tree = new wxTreeCtrl(window, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
    tree->AssignImageList(new wxImageList(16, 16, true, 1));
    WxTreeView view(tree);
    for (int picture = 0; picture < TreeImageCount; ++picture) {
        EXPECT_EQ(view.addImage(static_cast<TreeImage>(picture)), picture);
    }

    const TreeItemId root = view.addRoot("Site", ImageHouse, -1);
    const TreeItemId panel = view.appendItem(root, "Panel", ImageDevice, -1);
    const TreeItemId group = view.appendItem(panel, "Zones", ImageClosedFolder, ImageOpenFolder);
    EXPECT_NE(root, NoTreeItem);
    EXPECT_EQ(view.getItemParent(group), panel);
    EXPECT_EQ(view.getItemParent(panel), root);
    EXPECT_EQ(view.getItemParent(root), NoTreeItem);
    EXPECT_EQ(view.appendItem(NoTreeItem, "orphan", 0, -1), NoTreeItem);

    view.setItemText(root, "Sh\xf6p");
    EXPECT_EQ(tree->GetItemText(WxTreeView::toItem(root)), wxString::FromUTF8("Sh\xc3\xb6p"));
    EXPECT_EQ(tree->GetItemImage(WxTreeView::toItem(group)), ImageClosedFolder);
    EXPECT_EQ(tree->GetItemImage(WxTreeView::toItem(group), wxTreeItemIcon_Selected), ImageOpenFolder);
    view.expand(root);
    EXPECT_TRUE(tree->IsExpanded(WxTreeView::toItem(root)));

    view.deleteAllItems();
    EXPECT_EQ(tree->GetCount(), 0u);
}

} // namespace

// An icon file past the limit, even one that begins with a good picture, is
// refused from its size, unread: its place gets the plain grey square. The
// same picture at its own size is the icon.
TEST_F(AdaptorsTest, AnIconFileLargerThanAnyIconGivesThePlainSquare)
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxInitAllImageHandlers();
    const std::string icon = std::string(KESTRIN_DATA) + "/icons/tree/house.png";
    const std::string picture = TempDir::read(icon);
    TempDir dir;
    const std::string huge = dir.path("house.png");
    ASSERT_TRUE(makeHugeFile(huge, JustTooLarge, picture));

    const wxImage grey = IconFile::load(huge, wxSize(16, 16)).ConvertToImage();
    const wxImage house = IconFile::load(icon, wxSize(16, 16)).ConvertToImage();
    ASSERT_TRUE(grey.IsOk());
    ASSERT_TRUE(house.IsOk());
    EXPECT_EQ(grey.GetSize(), wxSize(16, 16));
    const auto same = [](const wxImage& image, int x, int y, const wxColour& colour) {
        return image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
               image.GetBlue(x, y) == colour.Blue();
    };
    int greyPixels = 0;
    int housePixels = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            greyPixels += same(grey, x, y, *wxLIGHT_GREY) ? 1 : 0;
            housePixels += same(house, x, y, *wxLIGHT_GREY) ? 1 : 0;
        }
    }
    EXPECT_EQ(greyPixels, 16 * 16);
    EXPECT_LT(housePixels, 16 * 16);
}

// A picture file of a few kilobytes may declare a picture that fills
// gigabytes. One that declares more pixels than any plan or icon holds is
// not decoded: the reader gives no picture, as for a file past the size
// limit, and an icon's place gets the plain square. The same files at a
// small size are pictures.
TEST_F(AdaptorsTest, APictureDeclaringMorePixelsThanAnyPlanOrIconIsNotDecoded)
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxInitAllImageHandlers();
    struct Picture {
        const char* file;
        wxBitmapType type;
        std::string huge;
        std::string small;
    };
    const std::string hugePng = declared::png(8000, 5001);
    const std::vector<Picture> pictures = {
        {"plan.gif", wxBITMAP_TYPE_GIF, declared::gif(8000, 5001), declared::gif(40, 30)},
        {"screen.gif", wxBITMAP_TYPE_GIF, declared::gif(20000, 20000, declared::gifFilledFrame(40, 30)),
         declared::gif(40, 30, declared::gifFilledFrame(40, 30))},
        {"frames.gif", wxBITMAP_TYPE_GIF,
         declared::gif(8000, 5001, declared::gifFilledFrame(40, 30) + declared::gifFrame(8000, 5001)),
         declared::gif(40, 30, declared::gifFilledFrame(40, 30) + declared::gifFilledFrame(40, 30))},
        {"icon.png", wxBITMAP_TYPE_PNG, hugePng, declared::png(40, 30)},
        {"lock.ico", wxBITMAP_TYPE_ICO, declared::ico({hugePng}), declared::ico({declared::png(40, 30)})},
    };
    TempDir dir;
    for (const Picture& picture : pictures) {
        const std::string small = dir.path(std::string("small-") + picture.file);
        const std::string huge = dir.path(picture.file);
        std::ofstream(small, std::ios::binary) << picture.small;
        std::ofstream(huge, std::ios::binary) << picture.huge;
        const wxImage image = ImageFile::read(small, picture.type);
        ASSERT_TRUE(image.IsOk()) << picture.file;
        EXPECT_EQ(image.GetSize(), wxSize(40, 30)) << picture.file;
        EXPECT_FALSE(ImageFile::read(huge, picture.type).IsOk()) << picture.file;
    }

    const wxImage grey = IconFile::load(dir.path("icon.png"), wxSize(16, 16)).ConvertToImage();
    ASSERT_TRUE(grey.IsOk());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(wxColour(grey.GetRed(x, y), grey.GetGreen(x, y), grey.GetBlue(x, y)), *wxLIGHT_GREY)
                << x << ", " << y;
        }
    }
}

// Data blocks left of a GIF frame after its end code are its own, never
// blocks of the file: a frame hidden there is not decoded. Only the first
// frame is shown, and only it is decoded: here the frame hidden in the data
// is one no strict reader would take.
TEST_F(AdaptorsTest, AGifIsDecodedToItsFirstFrameAndNoFurther)
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr)
        wxInitAllImageHandlers();
    std::string inData = "\x2C";
    declared::putLe16(inData, 0);
    declared::putLe16(inData, 0);
    declared::putLe16(inData, 2000); // wider than the screen
    declared::putLe16(inData, 30);
    inData += std::string("\x00\x02\x01\x2C\x00", 5);
    // Its introducer is the length of the block that holds it.
    const std::string block = inData + std::string(0x2C - (inData.size() - 1), '\0');
    std::string frame = declared::gifFilledFrame(40, 30);
    frame.insert(frame.size() - 1, block); // before the zero that ends the frame's data
    TempDir dir;
    const std::string path = dir.path("plan.gif");
    std::ofstream(path, std::ios::binary) << declared::gif(40, 30, frame);
    const wxImage image = ImageFile::read(path, wxBITMAP_TYPE_GIF);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), wxSize(40, 30));
}

// Every damaged GIF, the one found first, gives no picture to the reader
// every map and icon passes through: the toolkit's decoder showed several
// of them, in part or with pixels of memory it never filled.
TEST_F(AdaptorsTest, ADamagedGifGivesNoPicture)
{
    // As the program has them.
    if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr)
        wxInitAllImageHandlers();
    TempDir dir;
    const std::string path = dir.path("plan.gif");
    PerturbedHeap perturbed;
    for (const declared::DamagedGif& gif : declared::damagedGifs()) {
        SCOPED_TRACE(gif.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << gif.file;
        EXPECT_FALSE(ImageFile::read(path, wxBITMAP_TYPE_GIF).IsOk());
    }
}

// A GIF whose first image is whole gives that image, 40 x 30, to the reader
// every map and icon passes through, however odd the rest of the file: the
// pixels the toolkit's decoder gives it where that decoder takes it, the
// file's colours where it does not.
TEST_F(AdaptorsTest, AGifWhoseFirstImageIsWholeGivesThatImage)
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr)
        wxInitAllImageHandlers();
    const std::vector<uint8_t> pixels = declared::shownGifPixels();
    const std::string colours = declared::shownGifColours();
    TempDir dir;
    const std::string path = dir.path("plan.gif");
    for (const declared::ShownGif& gif : declared::shownGifs()) {
        SCOPED_TRACE(gif.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << gif.file;
        const wxImage ours = ImageFile::read(path, wxBITMAP_TYPE_GIF);
        ASSERT_TRUE(ours.IsOk());
        ASSERT_EQ(ours.GetSize(), wxSize(40, 30));
        EXPECT_EQ(ours.HasMask(), gif.transparent >= 0);
        wxImage toolkits;
        wxMemoryInputStream stream(gif.file.data(), gif.file.size());
        wxLogNull quiet;
        if (toolkits.LoadFile(stream, wxBITMAP_TYPE_GIF)) {
            ASSERT_EQ(toolkits.GetSize(), ours.GetSize());
            EXPECT_EQ(0, std::memcmp(ours.GetData(), toolkits.GetData(), 3 * pixels.size()));
            EXPECT_EQ(ours.HasMask(), toolkits.HasMask());
        }
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (pixels[i] == gif.transparent)
                continue;
            ASSERT_EQ(0, std::memcmp(ours.GetData() + 3 * i, colours.data() + 3 * size_t{pixels[i]}, 3)) << i;
        }
    }
}

// Our own decoder gives a good GIF the pixels the toolkit's decoder gave it:
// its colours, and its transparent colour as the magenta mask, a visible
// magenta moved to (255, 0, 254). The toolkit's encoder wrote the first.
TEST_F(AdaptorsTest, AGoodGifGivesThePixelsTheToolkitsDecoderGave)
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr)
        wxInitAllImageHandlers();
    using namespace declared;
    wxImage picture(53, 31);
    for (int y = 0; y < 31; ++y) {
        for (int x = 0; x < 53; ++x)
            picture.SetRGB(x, y, static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 8), 90);
    }
    wxImage indexed;
    ASSERT_TRUE(wxQuantize::Quantize(picture, indexed, 200));
    wxMemoryOutputStream written;
    ASSERT_TRUE(indexed.SaveFile(written, wxBITMAP_TYPE_GIF));
    std::string byToolkit(written.GetLength(), '\0');
    written.CopyTo(byToolkit.data(), byToolkit.size());

    std::vector<uint8_t> pixels;
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x)
            pixels.push_back(static_cast<uint8_t>((x / 3 + y) % 4));
    }
    const std::vector<uint8_t> interlaced = interlacedOrder(pixels, 37, 23);
    const std::string colours("\x00\x00\x00\xFF\x00\xFF\xC0\x20\x20\x20\x20\xC0", 12);
    const std::string other("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12);
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"written by the toolkit", byToolkit},
        {"in rows", gifFile(37, 23, colours, gifImage(0, 0, 37, 23, lzwData(pixels, 2)))},
        {"interlaced", gifFile(37, 23, colours, gifImage(0, 0, 37, 23, lzwData(interlaced, 2), true))},
        {"a colour table of its own",
         gifFile(40, 30, colours, gifImage(2, 5, 37, 23, lzwData(pixels, 2), false, other))},
        {"a transparent colour beside a magenta",
         gifFile(37, 23, colours, gifControl(2) + gifImage(0, 0, 37, 23, lzwData(pixels, 2)))},
        {"several frames", gifFile(37, 23, colours, gifImage(0, 0, 37, 23, lzwData(pixels, 2)) + gifControl(0) +
                                                        gifImage(0, 0, 37, 23, lzwData(interlaced, 2)))},
    };
    TempDir dir;
    const std::string path = dir.path("plan.gif");
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << file.bytes;
        const wxImage ours = ImageFile::read(path, wxBITMAP_TYPE_GIF);
        wxImage toolkits;
        wxMemoryInputStream stream(file.bytes.data(), file.bytes.size());
        ASSERT_TRUE(toolkits.LoadFile(stream, wxBITMAP_TYPE_GIF));
        ASSERT_TRUE(ours.IsOk());
        ASSERT_EQ(ours.GetSize(), toolkits.GetSize());
        const size_t bytes = 3 * static_cast<size_t>(ours.GetWidth()) * ours.GetHeight();
        EXPECT_EQ(0, std::memcmp(ours.GetData(), toolkits.GetData(), bytes));
        ASSERT_EQ(ours.HasMask(), toolkits.HasMask());
        if (ours.HasMask()) {
            EXPECT_EQ(ours.GetMaskRed(), toolkits.GetMaskRed());
            EXPECT_EQ(ours.GetMaskGreen(), toolkits.GetMaskGreen());
            EXPECT_EQ(ours.GetMaskBlue(), toolkits.GetMaskBlue());
        }
    }
}
