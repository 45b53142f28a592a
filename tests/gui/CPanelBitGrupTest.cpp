// Bit grids: which lines a group gets, what each cell shows, and that every
// way of toggling reaches the code at once, on the bit its line stands for.

#include "tests/gui/GtkInput.h"
#include "tests/gui/GuiHarness.h"

#include "panels/toolkit/Text1252.h"
#include "model/CCodi.h"
#include "model/CGrup.h"
#include "model/CModel.h"
#include "panels/programming/CPanelBitGrup.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class BitGridTest : public ::testing::Test {
protected:
    void SetUp() override { window = new wxFrame(nullptr, wxID_ANY, "grid"); }
    void TearDown() override
    {
        window->Destroy();
        flushEvents();
    }

    // A group of bit-mask codes with these first bytes; bit k is described
    // "Bit k" unless listed as undescribed ("-").
    CGrup& makeGroup(const std::vector<uint8_t>& values, bool girat, const std::vector<int>& undescribed = {})
    {
        for (int bit = 0; bit < CGrup::BitCount; ++bit) {
            group.setBitDescr(bit, "Bit " + std::to_string(bit));
        }
        for (int bit : undescribed) {
            group.setBitDescr(bit, "-");
        }
        group.setGirat(girat);
        group.setBits();
        for (size_t i = 0; i < values.size(); ++i) {
            codes.push_back(std::make_unique<CCodi>());
            CCodi& code = *codes.back();
            code.setType(CCodi::TypeBitmask);
            code.setDescr("Zone " + std::to_string(i + 1));
            code.setKpAddress("002" + std::to_string(i));
            uint8_t bytes[CCodi::ConversionSize] = {values[i]};
            code.setValueFromBytes(bytes);
            code.clearModified();
            group.addCode(&code);
        }
        return group;
    }

    CPanelBitGrup* makePanel(CGrup* grup)
    {
        auto* panel = new CPanelBitGrup(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                        "scrolledWindow");
        panel->setGrup(grup);
        return panel;
    }

    uint8_t byteOf(int code) { return codes[code]->valueToBytes()[0]; }
    static std::string cell(CPanelBitGrup* panel, int row, int column)
    {
        return toStd(panel->getGrid()->GetCellValue(row, column));
    }

    static void sendGridEvent(CPanelBitGrup* panel, wxEventType type, int row, int column)
    {
        wxGrid* grid = panel->getGrid();
        wxGridEvent event(grid->GetId(), type, grid, row, column);
        grid->GetEventHandler()->ProcessEvent(event);
    }
    // A key pressed while the grid has the focus.
    static void pressKey(CPanelBitGrup* panel, int key)
    {
        wxWindow* target = panel->getGrid()->GetGridWindow();
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* window = nullptr;
    CGrup group;
    std::vector<std::unique_ptr<CCodi>> codes;
};

TEST_F(BitGridTest, LinesFollowTheCodesAndTheDescribedBits)
{
    struct Case {
        bool girat;
        std::vector<int> undescribed;
        std::vector<int> bitLines;   // the bit each bit line stands for
    } cases[] = {
        {false, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {true, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {false, {7}, {0, 1, 2, 3, 4, 5, 6}},
        {true, {3}, {0, 1, 2, 4, 5, 6, 7}},
        {false, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "girat " << c.girat << ", undescribed " << c.undescribed.size());
        group.clear();
        codes.clear();
        CPanelBitGrup* panel = makePanel(&makeGroup({0x01, 0x02, 0x04}, c.girat, c.undescribed));
        wxGrid* grid = panel->getGrid();
        ASSERT_NE(grid, nullptr);
        const int lines = static_cast<int>(c.bitLines.size());
        EXPECT_EQ(grid->GetNumberRows(), c.girat ? lines : 3);
        EXPECT_EQ(grid->GetNumberCols(), c.girat ? 3 : lines);
        for (int line = 0; line < lines; ++line) {
            const wxString label = c.girat ? grid->GetRowLabelValue(line) : grid->GetColLabelValue(line);
            EXPECT_EQ(toStd(label), "Bit " + std::to_string(c.bitLines[line]));
        }
        for (int i = 0; i < 3; ++i) {
            const wxString label = c.girat ? grid->GetColLabelValue(i) : grid->GetRowLabelValue(i);
            EXPECT_EQ(toStd(label), "Zone " + std::to_string(i + 1) + " - [002" + std::to_string(i) + "]");
        }
        // Read-only centred cells picked one by one; columns alone may be
        // dragged wider.
        EXPECT_FALSE(grid->IsEditable());
        EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectCells);
        int horizontal = 0;
        int vertical = 0;
        grid->GetDefaultCellAlignment(&horizontal, &vertical);
        EXPECT_EQ(horizontal, wxALIGN_CENTRE);
        EXPECT_EQ(vertical, wxALIGN_CENTRE);
        EXPECT_FALSE(grid->CanDragGridSize());
        EXPECT_FALSE(grid->CanDragRowSize(0));
        EXPECT_TRUE(grid->CanDragColSize(0));
        panel->Destroy();
    }
}

TEST_F(BitGridTest, CellsShowTheBitsOfTheFirstValueByte)
{
    CPanelBitGrup* panel = makePanel(&makeGroup({0x05, 0x80}, false, {3}));
    const std::vector<std::string> first = {"X", "-", "X", "-", "-", "-", "-"};   // bits 0-2, 4-7
    const std::vector<std::string> second = {"-", "-", "-", "-", "-", "-", "X"};
    for (int line = 0; line < 7; ++line) {
        EXPECT_EQ(cell(panel, 0, line), first[line]) << line;
        EXPECT_EQ(cell(panel, 1, line), second[line]) << line;
    }

    // A redraw shows what the codes hold now, for instance after a receive.
    uint8_t bytes[CCodi::ConversionSize] = {0x10};
    codes[0]->setValueFromBytes(bytes);
    EXPECT_TRUE(panel->showValues());
    EXPECT_EQ(cell(panel, 0, 0), "-");
    EXPECT_EQ(cell(panel, 0, 3), "X");   // the line of bit 4
}

TEST_F(BitGridTest, ToggleReachesTheBitOfItsLineAtOnce)
{
    // Bit 3 has no line: the fourth line stands for bit 4.
    CPanelBitGrup* panel = makePanel(&makeGroup({0x00, 0x00}, true, {3}));
    panel->toggleCell(3, 1);
    EXPECT_EQ(byteOf(1), 0x10);
    EXPECT_TRUE(codes[1]->isModified());
    EXPECT_EQ(cell(panel, 3, 1), "X");
    EXPECT_EQ(byteOf(0), 0x00);

    panel->toggleCell(3, 1);
    EXPECT_EQ(byteOf(1), 0x00);
    EXPECT_EQ(cell(panel, 3, 1), "-");

    // The commit pass has nothing left to write.
    codes[1]->clearModified();
    EXPECT_TRUE(panel->readValues());
    EXPECT_FALSE(codes[1]->isModified());

    // Cells outside the grid change nothing.
    panel->toggleCell(7, 0);
    panel->toggleCell(0, 2);
    EXPECT_EQ(byteOf(0), 0x00);
    EXPECT_EQ(byteOf(1), 0x00);
}

TEST_F(BitGridTest, DoubleClickTogglesTheCursorCellOnce)
{
    CPanelBitGrup* panel = makePanel(&makeGroup({0x00, 0x00}, false));
    panel->getGrid()->SetGridCursor(1, 2);
    // The clicked position the event carries plays no part.
    sendGridEvent(panel, wxEVT_GRID_CELL_LEFT_DCLICK, 0, 0);
    EXPECT_EQ(byteOf(0), 0x00);
    EXPECT_EQ(byteOf(1), 0x04);
    EXPECT_EQ(cell(panel, 1, 2), "X");
}

TEST_F(BitGridTest, RightClickAndSpaceToggleTheSelectionOrElseTheCursorCell)
{
    using Action = void (*)(CPanelBitGrup*);
    const struct {
        const char* name;
        Action act;
    } actions[] = {
        {"right click", [](CPanelBitGrup* p) {
             sendGridEvent(p, wxEVT_GRID_CELL_RIGHT_CLICK, 0, 7);
         }},
        {"space on the grid", [](CPanelBitGrup* p) { pressKey(p, WXK_SPACE); }},
        {"space on the panel", [](CPanelBitGrup* p) {
             wxKeyEvent event(wxEVT_KEY_DOWN);
             event.m_keyCode = WXK_SPACE;
             p->GetEventHandler()->ProcessEvent(event);
         }},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        group.clear();
        codes.clear();
        CPanelBitGrup* panel = makePanel(&makeGroup({0x01, 0x00, 0x00}, false));
        wxGrid* grid = panel->getGrid();

        grid->SetGridCursor(2, 7);
        action.act(panel);
        EXPECT_EQ(byteOf(2), 0x80);

        // Rows 0-1, bits 0-1: each selected cell flips once.
        grid->SelectBlock(0, 0, 1, 1);
        ASSERT_TRUE(grid->IsSelection());
        action.act(panel);
        EXPECT_EQ(byteOf(0), 0x02);
        EXPECT_EQ(byteOf(1), 0x03);
        EXPECT_EQ(byteOf(2), 0x80);
        EXPECT_EQ(cell(panel, 0, 0), "-");
        EXPECT_EQ(cell(panel, 1, 1), "X");
        panel->Destroy();
    }
}

TEST_F(BitGridTest, OtherKeysChangeNothing)
{
    CPanelBitGrup* panel = makePanel(&makeGroup({0x00}, false));
    panel->getGrid()->SetGridCursor(0, 0);
    for (int key : {int('X'), int(WXK_RETURN), int(WXK_DELETE), int(WXK_RIGHT), int(WXK_F2)}) {
        pressKey(panel, key);
    }
    EXPECT_EQ(byteOf(0), 0x00);
    EXPECT_EQ(cell(panel, 0, 0), "-");
}

// The grid on screen with a button after it, driven by the keyboard: arrows
// move the cursor, Shift widens the selection, Space toggles what is
// selected and Tab goes along the line and on to the next control.
TEST_F(BitGridTest, KeyboardMovesTogglesAndLeavesTheGrid)
{
    CPanelBitGrup* panel = makePanel(&makeGroup({0x00, 0x00, 0x00}, false));
    auto* next = new wxButton(window, wxID_ANY, "Next");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    sizer->Add(next, 0);
    window->SetSizer(sizer);
    window->SetSize(0, 0, 700, 400);
    window->Show();
    flushEvents();
    wxGrid* grid = panel->getGrid();
    grid->SetGridCursor(0, 0);
    grid->GetGridWindow()->SetFocus();
    flushEvents();

    GtkInput::pressKey(window, GtkInput::KeyRight);
    GtkInput::pressKey(window, GtkInput::KeyDown);
    flushEvents();
    EXPECT_EQ(grid->GetGridCursorCol(), 1);
    EXPECT_EQ(grid->GetGridCursorRow(), 1);

    GtkInput::pressKey(window, GtkInput::KeySpace);
    flushEvents();
    EXPECT_EQ(byteOf(1), 0x02);

    // Shift+Right twice: bits 1 to 3 of code 2 selected, toggled at once.
    GtkInput::pressKey(window, GtkInput::KeyRight, GtkInput::ShiftHeld);
    GtkInput::pressKey(window, GtkInput::KeyRight, GtkInput::ShiftHeld);
    flushEvents();
    GtkInput::pressKey(window, GtkInput::KeySpace);
    flushEvents();
    EXPECT_EQ(byteOf(1), 0x0C);
    EXPECT_EQ(cell(panel, 1, 3), "X");
    EXPECT_EQ(byteOf(0), 0x00);
    EXPECT_EQ(byteOf(2), 0x00);

    // Tab walks on along the line, then past its last cell to the button.
    for (int column = grid->GetGridCursorCol() + 1; column < grid->GetNumberCols(); ++column) {
        GtkInput::pressKey(window, GtkInput::KeyTab);
        flushEvents();
        EXPECT_EQ(grid->GetGridCursorCol(), column);
        EXPECT_TRUE(GtkInput::hasKeyboard(grid));
    }
    GtkInput::pressKey(window, GtkInput::KeyTab);
    flushEvents();
    EXPECT_TRUE(GtkInput::hasKeyboard(next));
    EXPECT_FALSE(GtkInput::hasKeyboard(grid));
}

TEST_F(BitGridTest, WithoutAGroupNothingIsShownOrChanged)
{
    CPanelBitGrup* panel = makePanel(nullptr);
    EXPECT_EQ(panel->getGrid(), nullptr);
    EXPECT_FALSE(panel->showValues());
    EXPECT_TRUE(panel->readValues());
    panel->toggleCell(0, 0);
    panel->toggleSelection();
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = WXK_SPACE;
    panel->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(panel->GetSize(), CPanelBitGrup::DefaultSize);
    EXPECT_EQ(panel->GetPosition(), wxPoint(0, 0));
}

TEST_F(BitGridTest, RotatedGroupOfASampleModel)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    CGrup* zones = nullptr;
    for (int i = 0; i < model.getGroupCount(); ++i) {
        if (model.getGroup(i)->getDescr() == "Zone attributes") {
            zones = model.getGroup(i);
        }
    }
    ASSERT_NE(zones, nullptr);
    ASSERT_TRUE(zones->isGirat());
    CPanelBitGrup* panel = makePanel(zones);
    wxGrid* grid = panel->getGrid();
    // Eight bits, two of them undescribed; one column per zone.
    EXPECT_EQ(grid->GetNumberRows(), 6);
    EXPECT_EQ(grid->GetNumberCols(), zones->getCodeCount());
    EXPECT_EQ(toStd(grid->GetRowLabelValue(4)), "Bypassable");
    EXPECT_EQ(toStd(grid->GetColLabelValue(0)), "Zone 1 - [0020]");
    // The row labels are as wide as the longest bit description, "Double
    // knock": at least six pixels a character, and its whole text.
    int textWidth = 0;
    int textHeight = 0;
    const wxFont font = grid->GetLabelFont();
    grid->GetTextExtent("Double knock", &textWidth, &textHeight, nullptr, nullptr, &font);
    EXPECT_GE(grid->GetRowLabelSize(), 6 * 12);
    EXPECT_GT(grid->GetRowLabelSize(), textWidth);

    CCodi* zone1 = zones->getCode(0);
    const uint8_t before = zone1->valueToBytes()[0];
    panel->toggleCell(4, 0);   // bit 5
    EXPECT_EQ(zone1->valueToBytes()[0], before ^ 0x20);
}

} // namespace
