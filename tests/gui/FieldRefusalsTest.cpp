// What the installer typed and the program refuses is refused by name: the
// box says which field, cell or prompt to type again, as the installer meets
// it in the window (a page left, a prompt answered).

#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"
#include "controller/CGestor.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CModel.h"
#include "panels/programming/CPanelDades.h"
#include "panels/programming/CPanelEdit.h"
#include "panels/programming/CPanelFitxer.h"
#include "panels/programming/CPanelFlashGrup.h"
#include "panels/toolkit/Text1252.h"

#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

namespace {

// Characters Windows-1252 has no byte for.
const char* const Japanese = "\xe6\x97\xa5\xe6\x9c\xac";

const wxString TextRefusal = "I couldn't use this text, it has characters outside Windows-1252: ";
const wxString NameRefusal = "I couldn't use this name, it has characters outside Windows-1252: \n";

class FieldRefusalsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        start();
        newInstallation("KX100", "2");
    }

    // Leaves the shown page for another, as a click in the tree does: the
    // boxes the page's commit shows (as many as expected), each answered OK.
    std::vector<wxString> leavePage(int boxes)
    {
        DialogScript dialogs;
        for (int i = 0; i < boxes; ++i) {
            dialogs.any([](wxDialog*) { return static_cast<int>(wxID_OK); });
        }
        select("System");
        std::vector<wxString> shown;
        for (const SeenDialog& seen : dialogs.seen()) {
            shown.push_back(seen.shownMessage);
        }
        return shown;
    }

    // A text prompt answered with this text, then OK.
    static DialogScript::Answer typing(const wxString& text)
    {
        return [text](wxDialog* dialog) {
            dynamic_cast<wxTextEntryDialog*>(dialog)->SetValue(text);
            return static_cast<int>(wxID_OK);
        };
    }
};

TEST_F(FieldRefusalsTest, DataFormFieldsAreNamedByTheirLabels)
{
    const CDades& dades = gestor->installation.getDades();
    const std::string client = dades.getNomClient();
    select("Data");
    CPanelDades* form = frame->getPanelEdit()->getDadesPanel();
    ASSERT_NE(form, nullptr);
    wxTextCtrl* field = form->getField(CPanelDades::FieldNomClient);
    field->SetFocus();
    field->ChangeValue(wxString::FromUTF8("B. ") + wxString::FromUTF8(Japanese));
    form->getField(CPanelDades::FieldIpPort)->ChangeValue("70000");
    EXPECT_EQ(leavePage(2), (std::vector<wxString>{
                               "Client name: " + TextRefusal + wxString::FromUTF8(Japanese),
                               "Value 70000 of TCP Port is not valid: a port number from 0 to 65535",
                           }));
    EXPECT_EQ(dades.getNomClient(), client);
}

// A table cell is named by its column and its row, as the row labels count.
TEST_F(FieldRefusalsTest, PhoneBookCellsAreNamedByColumnAndRow)
{
    CFlashGrup* book = gestor->installation.getMainComponent().findFlashGroup("agenda");
    ASSERT_NE(book, nullptr);
    const std::string phone = book->getColumnText(5, 1);
    const std::string name = book->getColumnText(12, 0);
    select("Phone book");
    CPanelFlashGrup* page = frame->getPanelEdit()->getFlashGrupPanel();
    ASSERT_NE(page, nullptr);
    wxGrid* grid = page->getGrid();
    ASSERT_NE(grid, nullptr);
    grid->SetCellValue(5, 1, "+34 600");
    grid->SetCellValue(12, 0, wxString::FromUTF8(Japanese));
    EXPECT_EQ(leavePage(2), (std::vector<wxString>{
                               "Value +34 600 of Phone number in row 5 is not valid: hexadecimal digits 0-9 A-F only",
                               "Name in row 12: " + TextRefusal + wxString::FromUTF8(Japanese),
                           }));
    EXPECT_EQ(book->getColumnText(5, 1), phone);
    EXPECT_EQ(book->getColumnText(12, 0), name);
}

// A flash file row is named by the file it is for.
TEST_F(FieldRefusalsTest, FlashFileRowsAreNamedByTheirFile)
{
    select("Web server");
    CPanelFlashGrup* page = frame->getPanelEdit()->getFlashGrupPanel();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getFitxerRows().size(), 1u);
    CPanelFitxer* logo = page->getFitxerRows()[0];
    // The page goes when it is left; the file stays.
    const CFitxer* file = logo->getFitxer();
    ASSERT_NE(file, nullptr);
    const wxString typed = toWx(folder->path()) + "/" + wxString::FromUTF8(Japanese) + ".bmp";
    logo->getPathText()->ChangeValue(typed);
    EXPECT_EQ(leavePage(1), (std::vector<wxString>{"Logo picture: " + NameRefusal + typed}));
    EXPECT_EQ(file->getFileName(), "");
}

TEST_F(FieldRefusalsTest, RenameAndBusAddressPromptsNameWhatTheyAskFor)
{
    select("KX100 panel");
    {
        DialogScript dialogs;
        dialogs.any(typing(wxString::FromUTF8(Japanese))).press(wxID_OK).any(typing("Hall panel"));
        command(ID_POPUP_RENAME_COMPONENT);
        ASSERT_EQ(dialogs.seen().size(), 3u);
        EXPECT_EQ(dialogs.seen()[1].shownMessage, "Component's name: " + TextRefusal + wxString::FromUTF8(Japanese));
        EXPECT_EQ(gestor->installation.getMainComponent().getDescr(), "Hall panel");
    }
    DialogScript dialogs;
    dialogs.choose("KXE8").choose("1").any(typing(wxString::FromUTF8(Japanese))).press(wxID_OK).press(wxID_CANCEL);
    command(ID_MENU_ADD_COMPONENT);
    ASSERT_EQ(dialogs.seen().size(), 5u);
    EXPECT_EQ(dialogs.seen()[3].shownMessage, "Bus address: " + TextRefusal + wxString::FromUTF8(Japanese));
    EXPECT_EQ(gestor->installation.getComponentCount(), 0);
}

} // namespace
