// Pages of hundreds of rows (a large panel's user codes, its analog
// measures, a files group): opening one builds the rows in view, and the rest
// as the installer scrolls or tabs to them, each in the place, tab order and
// state it would have had if the page had built every row at once.

#include "tests/gui/FrameFixture.h"
#include "tests/gui/GtkInput.h"
#include "tests/gui/GuiHarness.h"

#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "model/CCodi.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/CPanelEdit.h"
#include "panels/programming/CPanelFitxer.h"
#include "panels/programming/CPanelFlashGrup.h"
#include "panels/programming/CPanelWebserver.h"

#include <gtest/gtest.h>

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr int RowCount = 300;

// A panel whose group, files group and analog page each hold RowCount rows;
// codes of every row shape in turn.
std::string longModel()
{
    static const char* const types[] = {"decimal", "nibble4", "string", "bitmask", "horaquart"};
    static const char* const values[] = {"30", "1234", "Zone name", "10100000", "22:30"};
    std::ostringstream out;
    out << "<model id=\"LONG\" versio=\"1\">\n<descr>LONG panel</descr>\n<zones>8</zones>\n<arees>2</arees>\n"
           "<vrxzona>0</vrxzona>\n<busdir>01</busdir>\n<grup id=\"codis\">\n<descr>Codes</descr>\n";
    for (int i = 0; i < RowCount; ++i) {
        const int kind = i % 5;
        char address[8];
        std::snprintf(address, sizeof address, "%04X", 0x0100 + i * 4);
        out << "<codi id=\"c" << i << "\">\n<descr>Code " << i << "</descr>\n";
        if (kind == 3) {
            for (int bit = 1; bit <= 8; ++bit) {
                out << "<bitdescr bit=\"" << bit << "\">Option " << bit << "</bitdescr>\n";
            }
        }
        out << "<tipus>" << types[kind] << "</tipus>\n<eeprom>" << address << "</eeprom>\n<kpaddress>" << address
            << "</kpaddress>\n<val>" << values[kind] << "</val>\n</codi>\n";
    }
    out << "</grup>\n<grup-flash id=\"fitxers\">\n<descr>Files</descr>\n<addrbase>1000</addrbase>\n";
    for (int i = 0; i < RowCount; ++i) {
        out << "<fitxer id=\"f" << i << "\"" << (i % 10 == 0 ? " caract=\"ROM\"" : "") << ">\n<index>" << i + 1
            << "</index>\n<long>1</long>\n<sector>" << i << "</sector>\n<descr>File " << i
            << "</descr>\n</fitxer>\n";
    }
    out << "</grup-flash>\n<analogic>\n<vdd>3.3</vdd>\n</analogic>\n";
    for (int i = 0; i < RowCount; ++i) {
        out << "<tcvmonitor>\n<mesura>\n<offset>" << i % 8 << "</offset>\n<descr>Measure " << i
            << "</descr>\n<unitats>V</unitats>\n</mesura>\n</tcvmonitor>\n";
    }
    out << "</model>\n";
    return out.str();
}

class LongPageTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A models folder of the test's own.
        std::filesystem::remove(folder->file("models"));
        std::filesystem::create_directory(folder->file("models"));
        folder->writeFile("models/LONG-1.xml", longModel());
        start();
        newInstallation("LONG", "1");
        page = frame->getPanelEdit();
    }

    // The code rows the page holds now, by row.
    std::map<int, CPanelCodi*> codeRowsBuilt() const
    {
        std::map<int, CPanelCodi*> built;
        for (wxWindow* child : page->GetChildren()) {
            if (auto* row = dynamic_cast<CPanelCodi*>(child)) {
                for (int i = 0; i < page->getCodiRowCount(); ++i) {
                    if (page->getCodi(i) == row->getCodi()) {
                        built[i] = row;
                    }
                }
            }
        }
        return built;
    }

    // Drags the page's scroll bar to a fraction of its run.
    void dragScrollBar(double fraction)
    {
        ASSERT_TRUE(GtkInput::dragScrollBar(page, fraction)) << "no scroll bar with room to scroll";
        flushEvents();
    }

    // Where a row lies on the whole page, scrolled or not.
    wxRect onPage(const wxWindow* row) const
    {
        wxRect rect = row->GetRect();
        rect.SetPosition(page->CalcUnscrolledPosition(rect.GetPosition()));
        return rect;
    }

    CPanelEdit* page = nullptr;
};

TEST_F(LongPageTest, OpeningAPageBuildsTheRowsInViewAndScrollsOverThemAll)
{
    struct Case {
        const char* item;
        // The windows that stack the page's rows.
        std::function<wxWindow*()> stack;
    } cases[] = {
        {"Codes", [this] { return static_cast<wxWindow*>(page); }},
        {"Analog data", [this] { return static_cast<wxWindow*>(page); }},
        {"Files", [this] { return static_cast<wxWindow*>(page->getFlashGrupPanel()); }},
    };
    for (const Case& c : cases) {
        select(c.item);
        wxWindow* stack = c.stack();
        ASSERT_NE(stack, nullptr) << c.item;
        // A page's worth of rows, not hundreds.
        EXPECT_LT(stack->GetChildren().size(), 60u) << c.item;
        EXPECT_GT(stack->GetChildren().size(), 3u) << c.item;
        EXPECT_GT(page->GetVirtualSize().GetHeight(), 10 * page->GetClientSize().GetHeight()) << c.item;
    }
}

TEST_F(LongPageTest, ScrolledRowsComeBuiltWhereTheWholePageWouldPlaceThem)
{
    select("Codes");
    // A value received while its row is out of view is what the row shows.
    CCodi* changed = page->getCodi(RowCount - 5);
    ASSERT_EQ(changed->getType(), CCodi::TypeDecimal);
    changed->setValue("77");
    page->showAll();

    dragScrollBar(1.0);
    const int virtualHeight = page->GetVirtualSize().GetHeight();
    std::map<int, CPanelCodi*> built = codeRowsBuilt();
    ASSERT_EQ(built.count(RowCount - 1), 1u);
    ASSERT_EQ(built.count(RowCount - 5), 1u);
    EXPECT_EQ(toStd(built[RowCount - 5]->getTextControl()->GetValue()), "77");
    // Every row meeting the view is there, one below the other.
    const int viewTop = page->CalcUnscrolledPosition(wxPoint(0, 0)).y;
    const int viewBottom = viewTop + page->GetClientSize().GetHeight();
    int inView = 0;
    for (int i = 0; i < RowCount; ++i) {
        const bool shown = built.count(i) == 1 && onPage(built[i]).GetBottom() >= viewTop &&
                           onPage(built[i]).GetTop() < viewBottom;
        inView += shown ? 1 : 0;
        if (shown && built.count(i + 1) == 1) {
            EXPECT_EQ(onPage(built[i + 1]).GetTop(), onPage(built[i]).GetBottom() + 1 + 5) << i;
        }
    }
    EXPECT_GT(inView, 3);
    EXPECT_EQ(onPage(built[RowCount - 1]).GetBottom() + 1 + 5, virtualHeight);

    // Building every row moves none of those shown, nor the page's end.
    std::map<int, wxRect> placed;
    for (const auto& [i, row] : built) {
        placed[i] = onPage(row);
    }
    for (int i = 0; i < RowCount; ++i) {
        page->getCodiRow(i);
    }
    flushEvents();
    EXPECT_EQ(page->GetVirtualSize().GetHeight(), virtualHeight);
    for (const auto& [i, rect] : placed) {
        EXPECT_EQ(onPage(page->getCodiRow(i)), rect) << i;
    }
    // And the tab order is the rows' order.
    std::vector<wxWindow*> expected = {static_cast<wxWindow*>(page->getTitle())};
    for (int i = 0; i < RowCount; ++i) {
        expected.push_back(page->getCodiRow(i));
    }
    const wxWindowList& children = page->GetChildren();
    EXPECT_EQ(std::vector<wxWindow*>(children.begin(), children.end()), expected);
}

TEST_F(LongPageTest, TabAndShiftTabReachTheRowsBeyondThoseBuilt)
{
    select("Codes");
    // The last text row wholly in the first view.
    const int viewHeight = page->GetClientSize().GetHeight();
    int last = -1;
    for (const auto& [i, row] : codeRowsBuilt()) {
        if (row->GetRect().GetBottom() < viewHeight && row->getTextControl() != nullptr) {
            last = i;
        }
    }
    ASSERT_GE(last, 0);
    wxTextCtrl* field = page->getCodiRow(last)->getTextControl();
    field->SetFocus();
    flushEvents();
    ASSERT_EQ(wxWindow::FindFocus(), field);

    // Presses Tab (or Shift+Tab) until the focus leaves its row; the row it
    // reaches, -1 outside the code rows.
    auto tabToNextRow = [&](bool forward) {
        const wxWindow* from = wxWindow::FindFocus()->GetParent();
        for (int presses = 0; presses < 9; ++presses) {
            GtkInput::pressTab(frame, forward);
            flushEvents();
            wxWindow* focused = wxWindow::FindFocus();
            if (focused == nullptr || focused->GetParent() != from) {
                break;
            }
        }
        wxWindow* focused = wxWindow::FindFocus();
        auto* row = focused != nullptr ? dynamic_cast<CPanelCodi*>(focused->GetParent()) : nullptr;
        for (int i = 0; row != nullptr && i < page->getCodiRowCount(); ++i) {
            if (page->getCodi(i) == row->getCodi()) {
                return i;
            }
        }
        return -1;
    };
    for (int step = 1; step <= 6; ++step) {
        EXPECT_EQ(tabToNextRow(true), last + step);
    }
    for (int step = 5; step >= 0; --step) {
        EXPECT_EQ(tabToNextRow(false), last + step);
    }
}

// The installer tabs on past the last row on screen and types: each control
// the focus reaches is brought into view first, so that a key never lands on
// a row out of sight.
TEST_F(LongPageTest, TabKeyScrollsEachFocusedControlIntoView)
{
    select("Codes");
    // The view as it stands when the key lands: the page's scroll bar may
    // come or go meanwhile.
    wxRect view(page->GetClientSize());
    auto inView = [&](const wxWindow* window) {
        return wxRect(page->ScreenToClient(window->GetScreenPosition()), window->GetSize());
    };
    int last = -1;
    for (const auto& [i, row] : codeRowsBuilt()) {
        if (view.Contains(inView(row)) && row->getTextControl() != nullptr) {
            last = i;
        }
    }
    ASSERT_GE(last, 0);
    page->getCodiRow(last)->getTextControl()->SetFocus();
    flushEvents();

    for (int press = 0; press < 40; ++press) {
        GtkInput::pressKey(frame, GtkInput::KeyTab);
        flushEvents();
        wxWindow* focused = wxWindow::FindFocus();
        ASSERT_NE(focused, nullptr) << press;
        view = wxRect(page->GetClientSize());
        EXPECT_TRUE(view.Contains(inView(focused)))
            << press << ": focus at " << inView(focused).GetLeft() << "," << inView(focused).GetTop() << ".."
            << inView(focused).GetRight() << "," << inView(focused).GetBottom() << " of " << view.width << "x"
            << view.height;
    }
    // Typing goes where the installer looks.
    for (int press = 0; press < 10 && dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) == nullptr; ++press) {
        GtkInput::pressKey(frame, GtkInput::KeyTab);
        flushEvents();
    }
    auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
    ASSERT_NE(field, nullptr);
    field->SelectAll();
    GtkInput::typeKeys(frame, "12");
    flushEvents();
    EXPECT_EQ(toStd(field->GetValue()), "12");
    EXPECT_TRUE(wxRect(page->GetClientSize()).Contains(inView(field)));
}

TEST_F(LongPageTest, TabReachesTheFileRowsBeyondThoseBuilt)
{
    select("Files");
    CPanelFlashGrup* files = page->getFlashGrupPanel();
    ASSERT_NE(files, nullptr);
    CFlashGrup* group = files->getFlashGrup();
    // The file a window belongs to; -1 outside the file rows.
    auto fileOf = [&](wxWindow* window) {
        while (window != nullptr && window->GetParent() != files) {
            window = window->GetParent();
        }
        const CFitxer* file = nullptr;
        if (auto* plain = dynamic_cast<CPanelFitxer*>(window)) {
            file = plain->getFitxer();
        } else if (auto* webserver = dynamic_cast<CPanelWebserver*>(window)) {
            file = webserver->getFitxer();
        }
        for (int i = 0; file != nullptr && i < group->getFileCount(); ++i) {
            if (group->getFile(i) == file) {
                return i;
            }
        }
        return -1;
    };
    // The last plain file row wholly in the first view.
    const int viewHeight = page->GetClientSize().GetHeight();
    CPanelFitxer* last = nullptr;
    for (wxWindow* child : files->GetChildren()) {
        auto* row = dynamic_cast<CPanelFitxer*>(child);
        if (row != nullptr && page->ScreenToClient(row->GetScreenPosition()).y + row->GetSize().GetHeight() <
                                  viewHeight) {
            if (last == nullptr || fileOf(row) > fileOf(last)) {
                last = row;
            }
        }
    }
    ASSERT_NE(last, nullptr);
    const int first = fileOf(last);
    last->getPathText()->SetFocus();
    flushEvents();
    ASSERT_EQ(wxWindow::FindFocus(), last->getPathText());

    // Tab goes on from file to file (a row takes several presses).
    int reached = first;
    for (int presses = 0; presses < 40 && reached < first + 4; ++presses) {
        GtkInput::pressTab(frame, true);
        flushEvents();
        const int file = fileOf(wxWindow::FindFocus());
        ASSERT_GE(file, reached) << presses;
        ASSERT_LE(file, reached + 1) << presses;
        reached = file;
    }
    EXPECT_EQ(reached, first + 4);
}

TEST_F(LongPageTest, AnEditInAScrolledToRowIsCommittedAndRowsNeverShownChangeNothing)
{
    select("Codes");
    dragScrollBar(0.5);
    std::map<int, CPanelCodi*> built = codeRowsBuilt();
    int typed = -1;
    for (const auto& [i, row] : built) {
        if (i > RowCount / 3 && row->getTextControl() != nullptr && page->getCodi(i)->getType() == CCodi::TypeDecimal) {
            typed = i;
            break;
        }
    }
    ASSERT_GE(typed, 0);
    built[typed]->getTextControl()->ChangeValue("77");
    CCodi* code = page->getCodi(typed);
    CCodi* neverShown = page->getCodi(RowCount - 1);
    const std::string untouched = neverShown->getValue();

    select("Files");
    EXPECT_EQ(code->getValue(), "77");
    EXPECT_EQ(neverShown->getValue(), untouched);
}

TEST_F(LongPageTest, ScrolledFileRowsComeBuiltAndKeepTheirEdits)
{
    select("Files");
    CPanelFlashGrup* files = page->getFlashGrupPanel();
    ASSERT_NE(files, nullptr);
    CFlashGrup* group = files->getFlashGrup();
    dragScrollBar(1.0);
    // The last file's row is there, in view, under the rows before it.
    CPanelFitxer* lastRow = nullptr;
    for (wxWindow* child : files->GetChildren()) {
        auto* row = dynamic_cast<CPanelFitxer*>(child);
        if (row != nullptr && row->getFitxer() == group->getFile(RowCount - 1)) {
            lastRow = row;
        }
    }
    ASSERT_NE(lastRow, nullptr);
    const wxPoint onScreen = page->ScreenToClient(lastRow->GetScreenPosition());
    EXPECT_GE(onScreen.y, 0);
    EXPECT_LE(onScreen.y + lastRow->GetSize().GetHeight(), page->GetClientSize().GetHeight());

    lastRow->getPathText()->ChangeValue("/data/last.bin");
    select("Codes");
    EXPECT_EQ(group->getFile(RowCount - 1)->getFileName(), "/data/last.bin");
    EXPECT_EQ(group->getFile(RowCount / 2)->getFileName(), "");
}

} // namespace
