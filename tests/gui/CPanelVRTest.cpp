// The wireless devices grid: one column per device labelled zone.device, four
// flag rows, rebuilt from the state on every redraw.

#include "tests/gui/GuiHarness.h"

#include "panels/toolkit/Text1252.h"
#include "model/CEstat.h"
#include "model/CModel.h"
#include "panels/monitoring/CPanelVR.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include <vector>

namespace {

// Pages are children of the frame and go with it. A state declared inside a test ends before
// TearDown runs, so destroying a page must not need its state.
class WirelessPageTest : public ::testing::Test {
protected:
    void SetUp() override { window = new wxFrame(nullptr, wxID_ANY, "wireless"); }
    void TearDown() override
    {
        window->Destroy();
        flushEvents();
    }

    CPanelVR* makePage(CEstat* state)
    {
        auto* page = new CPanelVR(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                  "scrolledWindow");
        EXPECT_TRUE(page->setState(state));
        return page;
    }

    static std::vector<std::string> columnLabels(const wxGrid* grid)
    {
        std::vector<std::string> labels;
        for (int c = 0; c < grid->GetNumberCols(); ++c) {
            labels.push_back(toStd(grid->GetColLabelValue(c)));
        }
        return labels;
    }

    // Joins the four flag rows from top to bottom: Enabled, Fail Test, Low Battery, Failure.
    // "X-X-" is thus an enabled device with a low battery. Empty cells add nothing, so a device
    // without a report gives "".
    static std::string column(const wxGrid* grid, int c)
    {
        std::string flags;
        for (int r = 0; r < 4; ++r) {
            flags += toStd(grid->GetCellValue(r, c));
        }
        return flags;
    }

    wxFrame* window = nullptr;
};

TEST_F(WirelessPageTest, ColumnsAreNumberedWithinTheirZone)
{
    // Devices are shared out evenly: 6 over 2 zones makes 3 per zone, so the fourth device is 2.1.
    // With 2 devices for 4 zones the even share would be 0, which is the special case below.
    struct Case {
        int zones;
        int devices;
        std::vector<std::string> labels;
    } cases[] = {
        {2, 6, {"1.1", "1.2", "1.3", "2.1", "2.2", "2.3"}},
        {3, 3, {"1.1", "2.1", "3.1"}},
        {4, 0, {}},
        // Fewer devices than zones: they all count as the first zone's.
        {4, 2, {"1.1", "1.2"}},
    };
    for (const Case& c : cases) {
        CEstat state(c.zones);
        state.setWirelessCount(c.devices);
        CPanelVR* page = makePage(&state);
        wxGrid* grid = page->getGrid();
        // A fatal check, since the lines below use the pointer.
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetNumberRows(), 4);
        EXPECT_EQ(toStd(grid->GetRowLabelValue(0)), "Enabled");
        EXPECT_EQ(toStd(grid->GetRowLabelValue(1)), "Fail Test");
        EXPECT_EQ(toStd(grid->GetRowLabelValue(2)), "Low Battery");
        EXPECT_EQ(toStd(grid->GetRowLabelValue(3)), "Failure");
        EXPECT_EQ(columnLabels(grid), c.labels) << c.zones << " zones, " << c.devices << " devices";
        // The page goes before the state it points to leaves scope at the end of the pass.
        page->Destroy();
    }
    EXPECT_EQ(assertionCount(), 0);
}

TEST_F(WirelessPageTest, FlagsShowAsCrossOrDashAndFollowEachRedraw)
{
    CEstat state(2);
    state.setWirelessCount(4);
    // One byte per flag bitmap: device 0 every flag, device 2 only enabled,
    // device 3 enabled with a low battery.
    const std::uint8_t flags[] = {0x0D, 0x01, 0x09, 0x01};
    // Bytes follow the row order and bit n belongs to device n. 0x0D is binary 1101, so devices 0,
    // 2 and 3 are enabled. 0x01 fails the test of device 0, 0x09 marks devices 0 and 3 low on
    // battery, and the last 0x01 is device 0's failure.
    state.setWirelessFlags(flags, sizeof flags);
    CPanelVR* page = makePage(&state);
    wxGrid* grid = page->getGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(column(grid, 0), "XXXX");
    EXPECT_EQ(column(grid, 1), "----");
    EXPECT_EQ(column(grid, 2), "X---");
    EXPECT_EQ(column(grid, 3), "X-X-");
    int horizontal = 0;
    int vertical = 0;
    // The arguments are row, then column: the Fail Test cell of device 3.
    grid->GetCellAlignment(1, 3, &horizontal, &vertical);
    EXPECT_EQ(horizontal, wxALIGN_CENTRE);
    EXPECT_EQ(vertical, wxALIGN_CENTRE);
    EXPECT_FALSE(grid->IsEditable());
    EXPECT_FALSE(grid->CanDragColSize(0));
    EXPECT_FALSE(grid->CanDragRowSize(0));
    EXPECT_FALSE(grid->CanDragGridSize());

    // The next state read clears device 0 and fails device 1's test.
    const std::uint8_t later[] = {0x0C, 0x02, 0x08, 0x00};
    // 0x0C keeps devices 2 and 3 enabled, 0x02 fails the test of device 1, and 0x08 leaves the low
    // battery of device 3 alone.
    state.setWirelessFlags(later, sizeof later);
    EXPECT_TRUE(page->showValues());
    // The redraw rebuilds the grid, so the earlier pointer must not be used again.
    grid = page->getGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(column(grid, 0), "----");
    EXPECT_EQ(column(grid, 1), "-X--");
    EXPECT_EQ(column(grid, 3), "X-X-");
    // One item in the sizer shows that the old grid was taken out and not left beside the new one.
    EXPECT_EQ(page->GetSizer()->GetItemCount(), 1u);
}

TEST_F(WirelessPageTest, NoStateOrNoZonesGiveNoGrid)
{
    auto* page = new CPanelVR(window);
    EXPECT_EQ(page->GetSize(), wxSize(300, 150));
    EXPECT_FALSE(page->showValues());
    // Without a state both passes report false, unlike a measure row, whose commit succeeds with
    // no measure.
    EXPECT_FALSE(page->readValues());
    EXPECT_EQ(page->getState(), nullptr);

    CEstat noZones(0);
    // Devices are present, so the missing zones alone must account for the missing grid.
    noZones.setWirelessCount(3);
    page->setState(&noZones);
    EXPECT_EQ(page->getGrid(), nullptr);
    // Once a state is set, having nothing to draw is no failure: both passes return true.
    EXPECT_TRUE(page->showValues());
    EXPECT_TRUE(page->readValues());
    EXPECT_EQ(page->getGrid(), nullptr);
    EXPECT_EQ(page->getState(), &noZones);
}

TEST_F(WirelessPageTest, SampleModelHasOneDevicePerZone)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    CPanelVR* page = makePage(&model.getState());
    ASSERT_NE(page->getGrid(), nullptr);
    std::vector<std::string> expected;
    // Sixteen zones with one device each give "1.1" to "16.1".
    for (int zone = 1; zone <= 16; ++zone) {
        expected.push_back(std::to_string(zone) + ".1");
    }
    EXPECT_EQ(columnLabels(page->getGrid()), expected);
    // Column 15 is the last device, 16.1. Its label exists already, but its four cells are empty.
    EXPECT_EQ(column(page->getGrid(), 15), "") << "nothing shown before the panel reported the devices";
    // Sixteen devices need two bytes per flag, and four flags make eight bytes.
    const unsigned char noFlags[8] = {};
    ASSERT_TRUE(model.getState().setWirelessFlags(noFlags, sizeof noFlags));
    ASSERT_TRUE(page->showValues());
    EXPECT_EQ(column(page->getGrid(), 15), "----");
}

} // namespace
