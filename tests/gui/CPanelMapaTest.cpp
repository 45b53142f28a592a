// Map view: scale and hit test, placing, dragging and deleting in edit mode,
// what each element's flags draw, the information box, the pop-up commands
// and what they send to the panel.

#include "tests/document/TempDir.h"
#include "tests/gui/GuiHarness.h"

#include "panels/toolkit/Text1252.h"
#include "model/CEstat.h"
#include "model/CGrafic.h"
#include "model/CMapElement.h"
#include "model/CMesura.h"
#include "panels/monitoring/CPanelMapa.h"

#include "tests/platform/Fifo.h"
#include "tests/platform/DeclaredPictures.h"
#include "tests/platform/HugeFile.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#ifdef KESTRIN_HAVE_PANELSIM
#include "tests/controller/LiveFixture.h"
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

const std::string PlanGif = std::string(KESTRIN_FIXTURES) + "/gui/maps/plan.gif";   // 400 x 300

void ensureImageHandlers()
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxInitAllImageHandlers();
    }
}

void mouse(wxWindow* window, wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void click(wxWindow* window, int x, int y)
{
    mouse(window, wxEVT_LEFT_DOWN, x, y);
    mouse(window, wxEVT_LEFT_UP, x, y);
}

// The view drawn onto a picture of its own size, erased first in the
// colour given, as a paint finds the view's background.
wxImage render(CPanelMapa* view, const wxColour& background = *wxWHITE)
{
    const wxSize size = view->GetSize();
    wxBitmap target(size.GetWidth(), size.GetHeight());
    wxMemoryDC dc(target);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    view->drawMap(dc);
    dc.SelectObject(wxNullBitmap);
    return target.ConvertToImage();
}

bool isRed(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 180 && image.GetGreen(x, y) < 110 && image.GetBlue(x, y) < 110;
}

bool isGreen(const wxImage& image, int x, int y)
{
    return image.GetGreen(x, y) > 150 && image.GetRed(x, y) < 110 && image.GetBlue(x, y) < 110;
}

// Lines may fall on either of two pixels; look one pixel around.
template <typename Test>
bool near(const wxImage& image, int x, int y, Test test)
{
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (test(image, x + dx, y + dy)) {
                return true;
            }
        }
    }
    return false;
}

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureImageHandlers();
        folder = std::make_unique<ProgramFolder>();
        window = new wxFrame(nullptr, wxID_ANY, "map");
        // A frame stretches a sole child; the panel takes that, the view keeps its size.
        holder = new wxPanel(window, wxID_ANY);
        window->SetClientSize(900, 900);
        window->Show();
    }
    void TearDown() override
    {
        window->Destroy();
        flushEvents();
        folder.reset();
    }

    CPanelMapa* makeView(const wxSize& size, int mapIndex = 0)
    {
        auto* view = new CPanelMapa(holder, wxID_ANY, wxDefaultPosition, size, wxSIMPLE_BORDER, "scrolledWindow");
        view->setMapIndex(mapIndex);
        view->setGrafic(&state.getGrafic());
        view->setState(&state);
        return view;
    }

    CMapElement* addElement(int kind, int x, int y, int map = 0)
    {
        auto element = std::make_unique<CMapElement>();
        element->setType(kind);
        element->setPosition(x, y);
        element->setMapNumber(map);
        element->setZone(0);
        element->setOutput(0);
        element->setRelay(0);
        // Its flags stand for what a panel reported.
        element->setReported(true);
        CMapElement* raw = element.get();
        state.getGrafic().addElement(std::move(element));
        return raw;
    }

    std::unique_ptr<ProgramFolder> folder;
    wxFrame* window = nullptr;
    wxPanel* holder = nullptr;
    CEstat state{16};
};

TEST_F(MapViewTest, ImageFillsTheViewAndClicksLandInImagePixels)
{
    state.getGrafic().setMapFile(0, PlanGif);
    CPanelMapa* view = makeView(wxSize(800, 800));
    ASSERT_NE(view->getMapBitmap(), nullptr);
    ASSERT_TRUE(view->getMapBitmap()->IsOk());
    render(view);
    // The smaller of 800 / 400 and 800 / 300.
    EXPECT_FLOAT_EQ(view->getScale(), 2.0f);

    view->setEditMode(true);
    view->beginPlaceZone(true, MapElementFire, 3);
    EXPECT_EQ(view->getPlaceMode(), CPanelMapa::PlaceZone);
    EXPECT_TRUE(view->GetCursor().IsOk());
    mouse(view, wxEVT_LEFT_DOWN, 100, 100);

    ASSERT_EQ(state.getGrafic().getElementCount(), 1);
    const CMapElement* placed = state.getGrafic().getElement(0);
    EXPECT_EQ(placed->getType(), MapElementFire);
    EXPECT_EQ(placed->getPosX(), 39);
    EXPECT_EQ(placed->getPosY(), 39);
    EXPECT_EQ(placed->getZone(), 3);
    EXPECT_EQ(placed->getMapNumber(), 0);
    EXPECT_EQ(placed->getArea(), -1);
    EXPECT_EQ(view->getPlaceMode(), CPanelMapa::PlaceNone);
    EXPECT_FALSE(view->GetCursor().IsOk()) << "the default cursor is back";
    ASSERT_EQ(view->getElements().size(), 1u);
    // The rebuilt list waits for the next paint's scale.
    render(view);
    EXPECT_EQ(view->hitTest(100, 100), placed);
    EXPECT_NE(placed->getBitmap(), nullptr) << "the new element has its icons";
}

TEST_F(MapViewTest, HitTestTakesBothEdgesOfTheIcon)
{
    CPanelMapa* view = makeView(wxSize(400, 300));
    CMapElement* element = addElement(MapElementContact, 50, 60);
    view->rebuildElements();
    const struct {
        int x, y;
        bool hit;
    } cases[] = {
        {50, 60, true}, {72, 60, true}, {73, 60, false}, {50, 82, true}, {50, 83, false}, {49, 60, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view->hitTest(c.x, c.y) == element, c.hit) << c.x << "," << c.y;
    }
}

TEST_F(MapViewTest, PlacementCentresTheIconAndRefusesNegativeCoordinates)
{
    CPanelMapa* view = makeView(wxSize(400, 300));
    view->setEditMode(true);
    const struct {
        int x, y;
        int posX, posY;
    } cases[] = {
        {100, 50, 89, 39},
        {5, 50, -1, -1},    // x refused, so y is not tried
        {50, 5, 39, -1},
    };
    for (const auto& c : cases) {
        view->beginPlaceOutput(true, MapElementOutput, 2);
        mouse(view, wxEVT_LEFT_DOWN, c.x, c.y);
        const CMapElement* placed = state.getGrafic().getElement(state.getGrafic().getElementCount() - 1);
        EXPECT_EQ(placed->getPosX(), c.posX) << c.x << "," << c.y;
        EXPECT_EQ(placed->getPosY(), c.posY) << c.x << "," << c.y;
        EXPECT_EQ(placed->getOutput(), 2);
        EXPECT_EQ(placed->getType(), MapElementOutput);
    }
}

TEST_F(MapViewTest, APlacedOutputOrRelayShowsTheStateLastRead)
{
    for (int i = 0; i < 2; ++i) {
        auto output = std::make_unique<CMesura>();
        output->setIndex(i);
        output->setType(MeasureOutput);
        output->setRaw(static_cast<unsigned char>(i));
        state.addOutput(std::move(output));
        auto relay = std::make_unique<CMesura>();
        relay->setIndex(i);
        relay->setType(MeasureRelay);
        relay->setRaw(static_cast<unsigned char>(1 - i));
        state.addRelay(std::move(relay));
    }
    state.computeOutputs();
    state.computeRelays();
    CPanelMapa* view = makeView(wxSize(400, 300));
    view->setEditMode(true);
    const struct {
        int kind;
        int index;
        bool active;
    } cases[] = {
        {MapElementHorn, 1, true},
        {MapElementOutput, 0, false},
        {MapElementRelay, 0, true},
        {MapElementRelay, 1, false},
    };
    for (const auto& c : cases) {
        if (c.kind == MapElementRelay)
            view->beginPlaceRelay(true, c.kind, c.index);
        else
            view->beginPlaceOutput(true, c.kind, c.index);
        mouse(view, wxEVT_LEFT_DOWN, 100, 100);
        const CMapElement* placed = state.getGrafic().getElement(state.getGrafic().getElementCount() - 1);
        EXPECT_EQ(placed->isActive(), c.active) << c.kind << " " << c.index;
    }
}

TEST_F(MapViewTest, PlacingNeedsEditModeAndAPendingKind)
{
    CPanelMapa* view = makeView(wxSize(400, 300));
    view->beginPlaceRelay(true, MapElementRelay, 1);
    EXPECT_EQ(view->getPlaceMode(), CPanelMapa::PlaceNone) << "outside edit mode nothing is pending";
    click(view, 100, 100);
    EXPECT_EQ(state.getGrafic().getElementCount(), 0);

    view->setEditMode(true);
    click(view, 100, 100);
    EXPECT_EQ(state.getGrafic().getElementCount(), 0) << "a click without a pending kind places nothing";

    view->beginPlaceRelay(true, MapElementRelay, 1);
    view->beginPlaceRelay(false, MapElementRelay, 1);
    click(view, 100, 100);
    EXPECT_EQ(state.getGrafic().getElementCount(), 0) << "a cancelled placement places nothing";

    view->beginPlaceRelay(true, MapElementRelay, 1);
    mouse(view, wxEVT_RIGHT_DOWN, 100, 100);
    mouse(view, wxEVT_RIGHT_UP, 100, 100);
    EXPECT_EQ(view->getPlaceMode(), CPanelMapa::PlaceNone);
    EXPECT_EQ(view->getInfoBox(), nullptr) << "the right click only cancelled";
    click(view, 100, 100);
    EXPECT_EQ(state.getGrafic().getElementCount(), 0);
}

TEST_F(MapViewTest, ViewShowsOnlyTheElementsOfItsMap)
{
    addElement(MapElementGas, 10, 10, 0);
    CMapElement* second = addElement(MapElementFlood, 20, 20, 1);
    addElement(MapElementBeam, 30, 30, 1);
    CPanelMapa* view = makeView(wxSize(400, 300), 1);
    ASSERT_EQ(view->getElements().size(), 2u);
    EXPECT_EQ(view->getElements()[0], second);
    EXPECT_EQ(view->getMapIndex(), 1);
    EXPECT_FALSE(view->setMapIndex(-1));
    EXPECT_EQ(view->getMapIndex(), 1);
    EXPECT_TRUE(view->setMapIndex(0));
    EXPECT_EQ(view->getElements().size(), 1u);
}

TEST_F(MapViewTest, DraggingMovesAndRightPressCancels)
{
    CPanelMapa* view = makeView(wxSize(400, 300));
    CMapElement* element = addElement(MapElementInfrared, 50, 50);
    view->rebuildElements();
    view->setEditMode(true);

    mouse(view, wxEVT_LEFT_DOWN, 55, 55);
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(view->getSelected(), element);
    mouse(view, wxEVT_LEFT_UP, 200, 150);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(element->getPosX(), 189);
    EXPECT_EQ(element->getPosY(), 139);

    mouse(view, wxEVT_LEFT_DOWN, 195, 145);
    mouse(view, wxEVT_RIGHT_DOWN, 300, 250);
    EXPECT_FALSE(view->isDragging());
    mouse(view, wxEVT_LEFT_UP, 300, 250);
    EXPECT_EQ(element->getPosX(), 189) << "a cancelled drag leaves the element where it was";
    EXPECT_EQ(element->getPosY(), 139);
}

TEST_F(MapViewTest, DeleteModeRemovesTheElementClickedAndEndsWithAnyClick)
{
    CPanelMapa* view = makeView(wxSize(400, 300));
    addElement(MapElementGas, 10, 10);
    CMapElement* doomed = addElement(MapElementFlood, 100, 100);
    view->rebuildElements();
    view->setEditMode(true);

    // A click beside every element ends delete mode without deleting.
    view->setDeleteMode(true);
    EXPECT_TRUE(view->isDeleteMode());
    click(view, 300, 250);
    EXPECT_FALSE(view->isDeleteMode());
    EXPECT_EQ(state.getGrafic().getElementCount(), 2);

    // A right click cancels it.
    view->setDeleteMode(true);
    mouse(view, wxEVT_RIGHT_DOWN, 105, 105);
    EXPECT_FALSE(view->isDeleteMode());
    mouse(view, wxEVT_RIGHT_UP, 105, 105);

    // The element it was last pointed at goes with it, selection included.
    mouse(view, wxEVT_RIGHT_DOWN, 105, 105);
    mouse(view, wxEVT_RIGHT_UP, 105, 105);
    EXPECT_EQ(view->getSelected(), doomed);
    view->setDeleteMode(true);
    click(view, 105, 105);
    EXPECT_FALSE(view->isDeleteMode());
    ASSERT_EQ(state.getGrafic().getElementCount(), 1);
    EXPECT_EQ(state.getGrafic().getElement(0)->getType(), MapElementGas);
    ASSERT_EQ(view->getElements().size(), 1u);
    EXPECT_EQ(view->getSelected(), nullptr);
    EXPECT_FALSE(view->GetCursor().IsOk());
}

TEST_F(MapViewTest, WithoutImageNothingIsDrawnButElementsStillWork)
{
    CPanelMapa* view = makeView(wxSize(800, 800));
    EXPECT_EQ(view->getMapBitmap(), nullptr);
    addElement(MapElementFire, 100, 100)->setFailure(true);
    view->rebuildElements();
    const wxImage blank = render(view);
    EXPECT_TRUE(blank.GetRed(110, 110) == 255 && blank.GetGreen(110, 110) == 255 && blank.GetBlue(110, 110) == 255);
    EXPECT_FLOAT_EQ(view->getScale(), 1.0f);
    EXPECT_FALSE(view->isBlinking());

    // Scale 1.0: places, hits and deletes by window pixels.
    view->setEditMode(true);
    view->beginPlaceZone(true, MapElementContact, 0);
    mouse(view, wxEVT_LEFT_DOWN, 300, 300);
    EXPECT_EQ(state.getGrafic().getElement(1)->getPosX(), 289);
    view->setDeleteMode(true);
    click(view, 110, 110);
    EXPECT_EQ(state.getGrafic().getElementCount(), 1);

    // Once an image is chosen the map and its elements appear, and the
    // path is the map's own.
    EXPECT_TRUE(view->setMapFile(PlanGif));
    EXPECT_EQ(state.getGrafic().getMapFile(0), PlanGif);
    const wxImage drawn = render(view);
    EXPECT_FLOAT_EQ(view->getScale(), 2.0f);
    EXPECT_FALSE(drawn.GetRed(20, 20) == 255 && drawn.GetGreen(20, 20) == 255) << "the image's frame line";

    // A file that is no GIF gives no image; the elements are drawn at 1.0.
    folder->writeFile("broken.gif", "not an image");
    EXPECT_FALSE(view->loadMapImage(folder->file("broken.gif")));
    render(view);
    EXPECT_FLOAT_EQ(view->getScale(), 1.0f);
    EXPECT_FALSE(view->loadMapImage(""));
    EXPECT_EQ(view->getMapBitmap(), nullptr);
}

// A map file past the limit, even one that begins with a good picture, is
// refused from its size, unread: it shows as no image.
TEST_F(MapViewTest, AMapFileLargerThanAnyMapShowsNoImage)
{
    const std::string huge = folder->file("huge.gif");
    const std::string picture = TempDir::read(PlanGif);
    ASSERT_TRUE(makeHugeFile(huge, JustTooLarge, picture));
    CPanelMapa* view = makeView(wxSize(800, 800));
    EXPECT_FALSE(view->setMapFile(huge));
    render(view);
    EXPECT_FLOAT_EQ(view->getScale(), 1.0f);
    EXPECT_TRUE(view->setMapFile(PlanGif));
}

// A map GIF of a few kilobytes whose header declares more pixels than any
// site plan is not decoded: it shows as no image, as a file past the size
// limit does. So is an element icon that declares as much.
TEST_F(MapViewTest, AMapOrIconDeclaringMorePixelsThanAnyPlanShowsNoImage)
{
    const std::string plan = folder->file("plan.gif");
    std::ofstream(plan, std::ios::binary) << declared::gif(8000, 5001);
    state.getGrafic().setMapFile(0, plan);
    CPanelMapa* view = makeView(wxSize(800, 800));
    ASSERT_NE(view->getMapBitmap(), nullptr);
    EXPECT_FALSE(view->getMapBitmap()->IsOk());
    EXPECT_FALSE(view->setMapFile(plan));
    render(view);
    EXPECT_FLOAT_EQ(view->getScale(), 1.0f);
    EXPECT_TRUE(view->setMapFile(PlanGif));

    const std::string icon = folder->file("sensorfoc.png");
    std::ofstream(icon, std::ios::binary) << declared::png(8000, 5001);
    EXPECT_FALSE(CPanelMapa::loadIcon(icon).IsOk());
}

// A map GIF whose first image is whole shows that image, whatever follows
// it, as other programs show it: a stray byte, a graphic control block of
// another length, frames past the screen, tens of thousands of one-pixel
// frames. None of it is read. Each was a blank map with no word.
TEST_F(MapViewTest, AMapWhoseFirstImageIsWholeShowsItWhateverFollows)
{
    std::string hidden;
    for (int i = 0; i < 41; ++i)
        hidden += declared::gifFrame(1000, 1000);
    std::string tiny;
    for (int i = 0; i < 40'000; ++i)
        tiny += declared::gifFrame(1, 1);
    const std::string first = declared::gifFilledFrame(40, 30);
    const struct {
        const char* what;
        std::string picture;
    } maps[] = {
        {"a stray byte", declared::gif(1000, 1000, first + "\x07" + hidden)},
        {"a graphic control block of length 0",
         declared::gif(1000, 1000, first + std::string("\x21\xF9\x00\x00\x00\x00\x00\x00", 8) + hidden)},
        {"one-pixel frames", declared::gif(40, 30, first + tiny)},
        {"an image larger than its screen", declared::gif(20, 10, first)},
    };
    const std::string plan = folder->file("plan.gif");
    std::ofstream(plan, std::ios::binary) << declared::gif(1000, 1000, first);
    state.getGrafic().setMapFile(0, plan);
    CPanelMapa* view = makeView(wxSize(800, 800));
    ASSERT_TRUE(view->getMapBitmap() != nullptr && view->getMapBitmap()->IsOk());
    EXPECT_EQ(view->getMapBitmap()->GetSize(), wxSize(40, 30));
    for (const auto& map : maps) {
        SCOPED_TRACE(map.what);
        std::ofstream(plan, std::ios::binary | std::ios::trunc) << map.picture;
        EXPECT_TRUE(view->setMapFile(plan));
        ASSERT_TRUE(view->getMapBitmap() != nullptr && view->getMapBitmap()->IsOk());
        EXPECT_EQ(view->getMapBitmap()->GetSize(), wxSize(40, 30));
        render(view);
        EXPECT_FLOAT_EQ(view->getScale(), 20.0f);
    }
    // Codes that end before the last pixel still show no image.
    std::ofstream(plan, std::ios::binary | std::ios::trunc) << declared::shortCodesGif();
    EXPECT_FALSE(view->setMapFile(plan));
    render(view);
    EXPECT_FLOAT_EQ(view->getScale(), 1.0f);
}

// A plan exported with a transparent background: its transparent pixels
// show the view's background, never the colour the file keeps in that
// entry of its table, nor the magenta of a mask. Its other pixels keep
// their colours.
TEST_F(MapViewTest, TheTransparentPixelsOfAMapShowTheViewsBackground)
{
    using namespace declared;
    const std::vector<uint8_t> pixels = shownGifPixels();
    const std::string colours = shownGifColours();
    const std::string plan = folder->file("plan.gif");
    std::ofstream(plan, std::ios::binary)
        << gifFile(40, 30, colours, gifControl(2) + gifImage(0, 0, 40, 30, lzwData(pixels, 2)));
    state.getGrafic().setMapFile(0, plan);
    CPanelMapa* view = makeView(wxSize(400, 300));
    const wxColour background(20, 200, 60);
    view->SetBackgroundColour(background);
    const wxImage drawn = render(view, background);
    ASSERT_FLOAT_EQ(view->getScale(), 10.0f);
    int transparent = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The middle of the image pixel, away from any smoothed edge.
            const int px = 10 * x + 5;
            const int py = 10 * y + 5;
            const wxColour shown(drawn.GetRed(px, py), drawn.GetGreen(px, py), drawn.GetBlue(px, py));
            const uint8_t index = pixels[static_cast<size_t>(40 * y + x)];
            const char* colour = colours.data() + 3 * size_t{index};
            const wxColour own(static_cast<unsigned char>(colour[0]), static_cast<unsigned char>(colour[1]),
                               static_cast<unsigned char>(colour[2]));
            ASSERT_EQ(toStd(shown.GetAsString()), toStd((index == 2 ? background : own).GetAsString()))
                << x << ", " << y;
            transparent += index == 2 ? 1 : 0;
        }
    }
    EXPECT_GT(transparent, 100);
}

// A map whose file is a FIFO shows as a file that does not load: the page
// never waits in open() for something to write to it.
TEST_F(MapViewTest, AMapThatIsNoRegularFileShowsNoImageWithoutWaiting)
{
    Fifo fifo(folder->file("plan.gif"));
    ASSERT_TRUE(fifo.isMade());
    state.getGrafic().setMapFile(0, fifo.getPath());
    CPanelMapa* view = makeView(wxSize(800, 800));
    ASSERT_NE(view->getMapBitmap(), nullptr);
    EXPECT_FALSE(view->getMapBitmap()->IsOk());
    EXPECT_FALSE(view->setMapFile(fifo.getPath()));
    render(view);
    EXPECT_FLOAT_EQ(view->getScale(), 1.0f);
    EXPECT_FALSE(fifo.waitedOn());
    // The same view shows a map once its file is one.
    EXPECT_TRUE(view->setMapFile(PlanGif));
}

TEST_F(MapViewTest, FlagsChooseIconAndMarks)
{
    state.getGrafic().setMapFile(0, PlanGif);
    CPanelMapa* view = makeView(wxSize(400, 300));
    CMapElement* element = addElement(MapElementFire, 100, 100);
    view->rebuildElements();
    // Icon at (100, 100), 22 x 22: centre (111, 111).
    const int cx = 111;
    const int cy = 111;
    struct Case {
        const char* name;
        bool alarm, detecting, failure, active, editMode;
        bool redTile, cross, circle16, circle18, green14, blinks;
    };
    const Case cases[] = {
        {"quiet", false, false, false, false, false, false, false, false, false, false, false},
        {"detecting", false, true, false, false, false, false, false, true, false, false, false},
        {"alarm", true, true, false, false, false, true, false, true, true, false, false},
        {"alarm and failure", true, false, true, false, false, false, true, false, false, false, true},
        {"active", false, false, false, true, false, true, false, false, false, true, false},
        {"alarm in edit mode", true, true, true, true, true, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        element->setAlarm(c.alarm);
        element->setDetecting(c.detecting);
        element->setFailure(c.failure);
        element->setActive(c.active);
        view->setEditMode(c.editMode);
        const wxImage image = render(view);
        // The tile under the glyph's left edge: light for the normal icon,
        // red or green for the alarm or active one.
        const bool tileColoured = isRed(image, 102, 111) || isGreen(image, 102, 111);
        EXPECT_EQ(tileColoured, c.redTile);
        if (!c.redTile) {
            // A cross shows only over the light normal icon.
            EXPECT_EQ(near(image, 104, 104, isRed) && near(image, 117, 104, isRed), c.cross);
        }
        EXPECT_EQ(near(image, cx, cy - 16, isRed), c.circle16 || c.circle18);
        EXPECT_EQ(near(image, cx, cy - 18, isRed), c.circle18);
        EXPECT_EQ(near(image, cx, cy - 14, isGreen), c.green14);
        EXPECT_EQ(view->isBlinking(), c.blinks);
    }
}

TEST_F(MapViewTest, InformationBoxTellsNameNumberStateAndType)
{
    state.addOutput(std::make_unique<CMesura>());
    state.addOutput(std::make_unique<CMesura>());
    CPanelMapa* view = makeView(wxSize(400, 300));
    for (int i = 0; i < CPanelMapa::NameCount; ++i) {
        view->setName("Zone " + std::to_string(i + 1), "Area", "Out " + std::to_string(i + 1), i);
    }
    struct Case {
        int kind;
        int index;
        bool bypassed, failure, alarm, detecting, active;
        std::string text;
        wxColour colour;
    };
    const Case cases[] = {
        {MapElementFire, 10, true, true, true, true, false, " Zone 11: 11 \n State: Bypassed \n Type: Fire ",
         *wxLIGHT_GREY},
        {MapElementGas, 0, false, true, true, false, false, " Zone 1: 1 \n State: Failure \n Type: Gas ", *wxRED},
        {MapElementFlood, 1, false, false, true, true, false, " Zone 2: 2 \n State: Alarm \n Type: Flood ", *wxRED},
        {MapElementBeam, 2, false, false, false, true, false, " Zone 3: 3 \n State: Detecting \n Type: Beam ",
         *wxRED},
        {MapElementContact, 3, false, false, false, false, false, " Zone 4: 4 \n State: ok \n Type: Contact ",
         *wxBLUE},
        {MapElementHorn, 1, false, false, false, false, true, " Out 2: 2 \n State: Enabled \n Type: horn ", *wxRED},
        {MapElementOutput, 0, false, false, false, false, false, " Out 1: 1 \n State: Disabled \n Type: Output ",
         *wxBLUE},
        // Relays are named after the outputs: with two outputs relay 0 is entry 2.
        {MapElementRelay, 0, false, false, false, false, true, " Out 3: 1 \n State: Active \n Type: Relay ", *wxRED},
        {MapElementRelay, 1, false, false, false, false, false, " Out 4: 2 \n State: Inactive \n Type: Relay ",
         *wxBLUE},
        // Past the 32 names: no name, no failure.
        {MapElementContact, 40, false, false, false, false, false, " : 41 \n State: ok \n Type: Contact ", *wxBLUE},
    };
    auto element = std::make_unique<CMapElement>();
    CMapElement* shown = element.get();
    shown->setPosition(100, 100);
    shown->setMapNumber(0);
    state.getGrafic().addElement(std::move(element));
    view->rebuildElements();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        shown->setType(c.kind);
        shown->setZone(c.index);
        shown->setOutput(c.index);
        shown->setRelay(c.index);
        shown->setBypassed(c.bypassed);
        shown->setFailure(c.failure);
        shown->setAlarm(c.alarm);
        shown->setDetecting(c.detecting);
        shown->setActive(c.active);
        shown->setReported(true);
        mouse(view, wxEVT_LEFT_DOWN, 105, 105);
        ASSERT_NE(view->getInfoBox(), nullptr);
        EXPECT_EQ(toStd(view->getInfoBox()->GetLabel()), c.text);
        EXPECT_EQ(view->getInfoBox()->GetBackgroundColour(), c.colour);
        EXPECT_EQ(view->getInfoBox()->GetForegroundColour(), *wxWHITE);
        EXPECT_EQ(view->getInfoBox()->GetPosition(), wxPoint(110, 110));
        // The box holds its whole text in its own large font.
        {
            wxStaticText* box = view->getInfoBox();
            wxScreenDC dc;
            dc.SetFont(box->GetFont());
            wxCoord width = 0;
            wxCoord height = 0;
            dc.GetMultiLineTextExtent(box->GetLabel(), &width, &height);
            EXPECT_GE(box->GetClientSize().GetWidth(), width);
            EXPECT_GE(box->GetClientSize().GetHeight(), height);
        }
        EXPECT_TRUE(view->GetCursor().IsOk());
        // The box lasts while the button is held.
        mouse(view, wxEVT_LEFT_UP, 105, 105);
        EXPECT_EQ(view->getInfoBox(), nullptr);
        EXPECT_FALSE(view->GetCursor().IsOk());
    }

    mouse(view, wxEVT_LEFT_DOWN, 300, 250);
    EXPECT_EQ(view->getInfoBox(), nullptr) << "no box beside the elements";
}

// An element whose point this connection's panel has not reported (a file
// reopened offline, a new connection) tells no state, whatever its flags
// held before.
TEST_F(MapViewTest, InformationBoxOfAnElementNotReportedTellsNoState)
{
    CPanelMapa* view = makeView(wxSize(400, 300));
    for (int i = 0; i < CPanelMapa::NameCount; ++i) {
        view->setName("Zone " + std::to_string(i + 1), "Area", "Out " + std::to_string(i + 1), i);
    }
    CMapElement* element = addElement(MapElementFire, 100, 100);
    element->setBypassed(true);
    state.setStatusReceived(false);
    EXPECT_FALSE(element->isReported());
    EXPECT_FALSE(element->isBypassed());
    view->rebuildElements();
    mouse(view, wxEVT_LEFT_DOWN, 105, 105);
    ASSERT_NE(view->getInfoBox(), nullptr);
    EXPECT_EQ(toStd(view->getInfoBox()->GetLabel()), " Zone 1: 1 \n State: \n Type: Fire ");
    mouse(view, wxEVT_LEFT_UP, 105, 105);
}

TEST_F(MapViewTest, InformationBoxStaysInsideTheView)
{
    CPanelMapa* view = makeView(wxSize(400, 300));
    addElement(MapElementContact, 370, 270);
    view->rebuildElements();
    mouse(view, wxEVT_LEFT_DOWN, 380, 280);
    wxStaticText* box = view->getInfoBox();
    ASSERT_NE(box, nullptr);
    const wxSize size = box->GetSize();
    ASSERT_GT(size.GetWidth(), 20);
    EXPECT_EQ(box->GetPosition(), wxPoint(400 - size.GetWidth() - 1, 300 - size.GetHeight() - 1));
    mouse(view, wxEVT_LEFT_UP, 380, 280);

    // In edit mode the right button shows it, for as long as it is held.
    view->setEditMode(true);
    mouse(view, wxEVT_RIGHT_DOWN, 380, 280);
    EXPECT_NE(view->getInfoBox(), nullptr);
    mouse(view, wxEVT_RIGHT_UP, 380, 280);
    EXPECT_EQ(view->getInfoBox(), nullptr);
}

TEST_F(MapViewTest, PopUpOffersTheCommandThatFitsTheElement)
{
    CPanelMapa* view = makeView(wxSize(400, 300));
    CMapElement* element = addElement(MapElementFire, 100, 100);
    view->rebuildElements();
    const struct {
        int kind;
        bool bypassed, active;
        const char* label;
        wxWindowID id;
    } cases[] = {
        {MapElementFire, true, false, "Restore", CPanelMapa::BypassRestoreId},
        {MapElementInfrared, false, false, "Bypass", CPanelMapa::BypassRestoreId},
        {MapElementHorn, false, true, "Disable", CPanelMapa::DisableId},
        {MapElementOutput, false, false, "Enable", CPanelMapa::EnableId},
        {MapElementRelay, false, true, "Disable", CPanelMapa::DisableId},
    };
    EXPECT_EQ(view->createPopupMenu(), nullptr) << "nothing selected";
    mouse(view, wxEVT_LEFT_DOWN, 105, 105);
    mouse(view, wxEVT_LEFT_UP, 105, 105);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        element->setType(c.kind);
        element->setBypassed(c.bypassed);
        element->setActive(c.active);
        std::unique_ptr<wxMenu> menu(view->createPopupMenu());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetMenuItemCount(), 1u);
        const wxMenuItem* item = menu->FindItemByPosition(0);
        EXPECT_EQ(item->GetId(), c.id);
        EXPECT_EQ(toStd(item->GetItemLabelText()), c.label);
        EXPECT_EQ(toStd(item->GetHelp()), c.label);
    }
}

#ifdef KESTRIN_HAVE_PANELSIM

// The pop-up commands against the simulated panel, in virtual time.
class MapCommandsTest : public LiveFixture {
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        ensureImageHandlers();
        std::filesystem::create_directory_symlink(std::filesystem::path(KESTRIN_DATA) / "icons", "icons");
        window = new wxFrame(nullptr, wxID_ANY, "map");
        holder = new wxPanel(window, wxID_ANY);
        view = new CPanelMapa(holder, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
        view->setMapIndex(0);
        view->setGrafic(&state().getGrafic());
        view->setState(&state());
        view->setGestor(gestor.get());
    }
    void TearDown() override
    {
        window->Destroy();
        flushEvents();
        LiveFixture::TearDown();
    }

    // An element at (100, 100) of map 0, picked with a left click as the
    // installer would before the right click.
    CMapElement* pick(int kind, int index)
    {
        auto element = std::make_unique<CMapElement>();
        element->setType(kind);
        element->setPosition(100, 100);
        element->setMapNumber(0);
        if (kind == MapElementRelay)
            element->setRelay(index);
        else if (kind == MapElementHorn || kind == MapElementOutput)
            element->setOutput(index);
        else
            element->setZone(index);
        CMapElement* raw = element.get();
        state().getGrafic().addElement(std::move(element));
        view->rebuildElements();
        click(view, 105, 105);
        EXPECT_EQ(view->getSelected(), raw);
        return raw;
    }
    void menu(wxWindowID id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<Bytes> commands() const
    {
        std::vector<Bytes> list;
        for (const Bytes& frame : frames(CommandCode::RemoteCommand))
            if (frame[4] != RemoteCode::StateRequest)
                list.push_back(frame);
        return list;
    }

    wxFrame* window = nullptr;
    wxPanel* holder = nullptr;
    CPanelMapa* view = nullptr;
};

TEST_F(MapCommandsTest, BypassTogglesOnlyTheElementsZoneAndReadsTheStateBack)
{
    connectBy(ConnectionType::TCPIP);
    ASSERT_EQ(state().getZoneCount(), 16);
    panel.setStatusBlock(Bytes(10, 0));
    CMapElement* element = pick(MapElementFire, 10);

    // "Bypass" and "Restore" send the same toggle; the state read back
    // tells which it was.
    for (bool bypassed : {true, false}) {
        SCOPED_TRACE(bypassed);
        panel.clearReceived();
        menu(CPanelMapa::BypassRestoreId);

        const std::vector<Bytes> sent = commands();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0][4], RemoteCode::ZoneBypass);
        EXPECT_EQ(sent[0][5], RemoteCode::ZonesLow);
        EXPECT_EQ(sent[0][6], 0x00);
        EXPECT_EQ(sent[1][5], RemoteCode::ZonesHigh);
        EXPECT_EQ(sent[1][6], 0x04);
        EXPECT_EQ(element->isBypassed(), bypassed);
        EXPECT_FALSE(gestor->busy);
    }
}

TEST_F(MapCommandsTest, OutputsAndRelaysSwitchUnderOneLentDialog)
{
    connectBy(ConnectionType::TCPIP);
    const struct {
        int kind;
        int index;
        wxWindowID command;
        unsigned char code;
    } cases[] = {
        {MapElementOutput, 2, CPanelMapa::EnableId, RemoteCode::OutputEnable},
        {MapElementHorn, 0, CPanelMapa::DisableId, RemoteCode::OutputDisable},
        {MapElementRelay, 1, CPanelMapa::DisableId, RemoteCode::RelayDisable},
        {MapElementRelay, 0, CPanelMapa::EnableId, RemoteCode::RelayEnable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        panel.clearReceived();
        const size_t dialogsBefore = progress.dialogs.size();
        pick(c.kind, c.index);

        menu(c.command);

        const std::vector<Bytes> sent = commands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][4], c.code);
        EXPECT_EQ(sent[0][5], c.index);
        // The switch, then the state, the outputs and the relays read back.
        EXPECT_FALSE(frames(CommandCode::Read).empty());
        ASSERT_EQ(progress.dialogs.size(), dialogsBefore + 1);
        const DialogRecord& dialog = *progress.dialogs[dialogsBefore];
        EXPECT_EQ(dialog.title, "Sending...");
        EXPECT_EQ(dialog.maximum, 13);
        EXPECT_TRUE(dialog.closed);
        EXPECT_EQ(gestor->progressDialog, nullptr);
        EXPECT_EQ(gestor->progressCount, 0);
        EXPECT_FALSE(gestor->busy);
        // The icon shows what was just read back.
        EXPECT_EQ(view->getSelected()->isActive(), c.command == CPanelMapa::EnableId);
        state().getGrafic().clear();
    }
}

TEST_F(MapCommandsTest, OnTheLocalBusEachCommandReadsTheStateAfterItWithoutWaitingInVain)
{
    connectBy(ConnectionType::Local);
    // Eight zones: the bypass is one frame, answered by one state reply.
    state().setZoneCount(8);
    panel.setStatusBlock(Bytes(10, 0));
    panel.setOutputs({0, 0, 0, 0});
    DialogScript script;

    CMapElement* sensor = pick(MapElementFire, 2);
    menu(CPanelMapa::BypassRestoreId);
    EXPECT_TRUE(sensor->isBypassed());
    EXPECT_EQ(panel.statusBlock()[4], 0x04);
    EXPECT_EQ(gestor->protocol.getQueueSize(), 0);

    state().getGrafic().clear();
    CMapElement* horn = pick(MapElementHorn, 1);
    panel.clearReceived();
    menu(CPanelMapa::EnableId);
    EXPECT_TRUE(horn->isActive());
    // A switch brings no state reply: the state is asked for.
    EXPECT_EQ(remoteCodes(), (std::vector<unsigned char>{RemoteCode::OutputEnable, RemoteCode::StateRequest}));
    EXPECT_EQ(gestor->protocol.getQueueSize(), 0);

    EXPECT_TRUE(script.seen().empty()) << script.seen()[0].message;
    EXPECT_FALSE(gestor->busy);
}

TEST_F(MapCommandsTest, FailuresShowTheControllersErrorOnce)
{
    CMapElement* sensor = pick(MapElementContact, 0);
    {
        DialogScript script;
        script.press(wxID_OK);
        menu(CPanelMapa::BypassRestoreId);
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].title, "Error");
        EXPECT_EQ(script.seen()[0].message, "Not connected");
    }
    EXPECT_FALSE(sensor->isBypassed());

    state().getGrafic().clear();
    pick(MapElementOutput, 1);
    {
        DialogScript script;
        script.press(wxID_OK);
        menu(CPanelMapa::EnableId);
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.messages()[0], "Not connected");
    }
    EXPECT_FALSE(gestor->busy);
    EXPECT_EQ(gestor->progressDialog, nullptr);
    EXPECT_TRUE(panel.received().empty());
}

#endif

} // namespace
