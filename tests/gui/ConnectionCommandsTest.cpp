// The connection settings chain of the main window, type by type, with its
// Cancel at every step, and what reaches the installation and config.xml.

#include "tests/gui/FrameFixture.h"

#include "app/ConnectionSettings.h"
#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/CPanelDades.h"
#include "panels/programming/CPanelEdit.h"

#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

// Runs the program on a new installation and lets each test queue its dialog answers in a
// DialogScript before it sends the command, because the command runs the whole chain of dialogs
// before it returns. Results are then read from two places: type, phone, host and flags from the
// installation, the serial port from the configuration.
class ConnectionCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Two ports of the program folder: a plain one and a USB adapter.
        std::filesystem::create_directory(folder->file("ports"));
        std::filesystem::create_directory(folder->file("dev"));
        folder->writeFile("dev/ttyUSB7", "");
        std::filesystem::create_symlink("/dev/null", folder->file("ports/COM5"));
        // The port list offers this one as "COM12 (USB)" and the link to /dev/null as plain
        // "COM5". Both must exist before a test opens the list.
        std::filesystem::create_symlink(folder->file("dev/ttyUSB7"), folder->file("ports/COM12"));
        start();
        newInstallation("KX100", "2");
    }

    CDades& dades() { return gestor->installation.getDades(); }
    // Reading has a side effect: the configuration is switched to the given type and stays there,
    // since the value is looked up under the current type. The installation's own type is not
    // touched.
    std::string portcom(int type)
    {
        gestor->config.setConnectionType(type);
        return gestor->config.getConnectionValue("portcom");
    }
    // Answers a text prompt after checking what it was pre-filled with.
    static DialogScript::Answer typeOver(const std::string& expectedDefault, const std::string& text)
    {
        // Both strings are captured by value because the answer runs later, when the dialog is up
        // and the arguments are gone. A dialog of another kind is cancelled after the failure is
        // noted, so the chain can end.
        return [expectedDefault, text](wxDialog* dialog) {
            auto* prompt = dynamic_cast<wxTextEntryDialog*>(dialog);
            if (prompt == nullptr) {
                ADD_FAILURE() << "expected a text prompt";
                return static_cast<int>(wxID_CANCEL);
            }
            // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda must
            // return an int. The typed text goes in even when the default was wrong.
            EXPECT_EQ(toStd(prompt->GetValue()), expectedDefault);
            prompt->SetValue(toWx(text));
            return static_cast<int>(wxID_OK);
        };
    }
    // The data form on the shown page, when there is one.
    CPanelDades* dataForm() const { return findForm(frame); }
    // Searches depth first, starting with the window itself, and returns the first data form met,
    // or null when the tree has none.
    static CPanelDades* findForm(wxWindow* window)
    {
        if (auto* form = dynamic_cast<CPanelDades*>(window)) {
            return form;
        }
        for (wxWindow* child : window->GetChildren()) {
            if (CPanelDades* form = findForm(child)) {
                return form;
            }
        }
        return nullptr;
    }
    // Titles come in the order the dialogs appeared, so one comparison checks both which questions
    // were asked and their sequence.
    std::vector<std::string> titles(const DialogScript& dialogs) const
    {
        std::vector<std::string> result;
        for (const SeenDialog& seen : dialogs.seen()) {
            result.push_back(seen.title);
        }
        return result;
    }
};

TEST(ConnectionSettings, PortNumberIsReadAfterTheThreeLetters)
{
    // For "COM12 (USB)" the number starts after "COM" and ends at the space, giving 12. "COM" has
    // nothing after the letters and "CO" is shorter than three characters, so both give 0, as
    // empty text does.
    const std::pair<std::string, int> cases[] = {
        {"COM5", 5}, {"COM12", 12}, {"COM12 (USB)", 12}, {"COM33 (USB)", 33}, {"COM", 0}, {"CO", 0}, {"", 0},
    };
    for (const auto& [entry, number] : cases) {
        EXPECT_EQ(ConnectionSettings::comPortNumber(entry), number) << entry;
    }
}

TEST_F(ConnectionCommandsTest, NoneIsRefusedAfterTheTypeAlone)
{
    select("System");
    // ChangeValue sends no text event, so 4321 sits in the control alone until the command commits
    // the page.
    frame->getPanelEdit()->getCodiRow(0)->getTextControl()->ChangeValue("4321");
    DialogScript dialogs;
    dialogs.choose("0 - None").press(wxID_OK);
    command(ID_MENU_CONFIGURE);
    // ASSERT, because the lines below index both dialogs and would read past the end if one were
    // absent.
    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(dialogs.seen()[0].title, "Choose connection type");
    EXPECT_EQ(dialogs.seen()[0].message, "Select connection type you want to use");
    EXPECT_EQ(dialogs.seen()[0].choices,
              (std::vector<std::string>{"0 - None", "1 - Local", "2 - Modem", "3 - CSD", "4 - TCP/IP", "5 - GPRS",
                                        "6 - CRA LINK"}));
    EXPECT_EQ(dialogs.seen()[1].title, "Error");
    EXPECT_EQ(dialogs.seen()[1].message, "No valid connection type");
    // The page was committed first and redrawn after.
    EXPECT_EQ(frame->getPanelEdit()->getCodi(0)->getValue(), "4321");
}

// "6 - CRA LINK" must not hide below the list's edge.
TEST_F(ConnectionCommandsTest, TypeListShowsAllSevenTypesAtOnce)
{
    // Kept outside the callback because the list box goes away with its dialog, while the count is
    // checked after the command returns.
    int rowsShown = 0;
    DialogScript dialogs;
    dialogs.whileShown([&rowsShown](wxDialog* dialog) {
        for (wxWindow* child : dialog->GetChildren()) {
            if (auto* list = dynamic_cast<wxListBox*>(child)) {
                // Once the list is laid out on the screen.
                rowsShown = list->GetCountPerPage();
                // wxID_NONE means no answer yet and leaves the dialog open. Once the rows that fit
                // reach the number of entries, 7 against 7, Cancel closes it.
                return rowsShown >= static_cast<int>(list->GetCount()) ? wxID_CANCEL : wxID_NONE;
            }
        }
        return wxID_NONE;
    });
    command(ID_MENU_CONFIGURE);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].choices.size(), 7u);
    EXPECT_GE(rowsShown, 7);
}

TEST_F(ConnectionCommandsTest, LocalAsksOnlyForThePort)
{
    DialogScript dialogs;
    dialogs.choose("1 - Local").choose("COM12 (USB)");
    command(ID_TOOL_CONFIGURE);
    EXPECT_EQ(titles(dialogs), (std::vector<std::string>{"Choose connection type", "Com Port"}));
    const std::vector<std::string>& ports = dialogs.seen()[1].choices;
    EXPECT_NE(std::find(ports.begin(), ports.end(), "COM5"), ports.end());
    EXPECT_EQ(dades().getTipusConexio(), 1);
    // Only the number is kept: the entry "COM12 (USB)" is stored as "12", without the letters or
    // the adapter mark.
    EXPECT_EQ(portcom(1), "12");
}

TEST_F(ConnectionCommandsTest, ModemAsksPortPhoneCallbackAndSpecialCall)
{
    dades().setTelfConexio("5550100");
    DialogScript dialogs;
    // The answers follow the order of the questions: type, port, phone, then Yes to callback and
    // No to the special call. Different answers to the last two show that the flags are not
    // swapped.
    dialogs.choose("2 - Modem").choose("COM5").any(typeOver("5550100", "5550199")).press(wxID_YES).press(wxID_NO);
    command(ID_MENU_CONFIGURE);
    EXPECT_EQ(titles(dialogs), (std::vector<std::string>{"Choose connection type", "Com Port", "Phone number",
                                                         "Callback mode", "Llamada especial"}));
    EXPECT_EQ(dialogs.seen()[3].message, "Use callback mode?");
    EXPECT_EQ(dades().getTipusConexio(), 2);
    EXPECT_EQ(dades().getTelfConexio(), "5550199");
    EXPECT_TRUE(dades().getCallback());
    EXPECT_FALSE(dades().getEspecial());
    EXPECT_EQ(portcom(2), "5");
}

TEST_F(ConnectionCommandsTest, CsdAsksNoSpecialCall)
{
    dades().setTelfConexioCSD("600111222");
    // Set beforehand so that the check below means something: the chain never asks about the
    // special call for this type, yet it must clear a flag left over from before.
    dades().setEspecial(true);
    DialogScript dialogs;
    // The phone is typed over with the same number, so what this prompt checks is its default,
    // taken from the CSD phone and not the modem one.
    dialogs.choose("3 - CSD").choose("COM5").any(typeOver("600111222", "600111222")).press(wxID_NO);
    command(ID_MENU_CONFIGURE);
    EXPECT_EQ(dialogs.seen().size(), 4u);
    EXPECT_EQ(dades().getTipusConexio(), 3);
    EXPECT_FALSE(dades().getCallback());
    EXPECT_FALSE(dades().getEspecial());
    EXPECT_EQ(portcom(3), "5");
}

TEST_F(ConnectionCommandsTest, TcpTypesAskHostAndPortPrefilledFromTheirOwnFields)
{
    // Each type keeps its host and port in fields of its own, so every case brings its own setter
    // and getter. The GPRS port is typed as " 4001 " to show that surrounding spaces are dropped.
    // CRA LINK presets no port, so its prompt starts at 0, and 65535 is the highest port accepted.
    struct Case {
        const char* label;
        int type;
        std::function<void(CDades&)> preset;
        std::string host, portDefault, portTyped;
        int port;
        std::function<std::pair<std::string, int>(CDades&)> stored;
    } cases[] = {
        {"4 - TCP/IP", 4, [](CDades& d) { d.setIpDest("10.0.0.1"); d.setIpPort(3000); }, "10.0.0.1", "3000", "3001",
         3001, [](CDades& d) { return std::make_pair(d.getIpDest(), d.getIpPort()); }},
        {"5 - GPRS", 5, [](CDades& d) { d.setIpGprsDest("gprs.example"); d.setIpGprsPort(4000); }, "gprs.example",
         "4000", " 4001 ", 4001, [](CDades& d) { return std::make_pair(d.getIpGprsDest(), d.getIpGprsPort()); }},
        {"6 - CRA LINK", 6, [](CDades& d) { d.setIpCraLnkDest("cra.example"); }, "cra.example", "0", "65535", 65535,
         [](CDades& d) { return std::make_pair(d.getIpCraLnkDest(), d.getIpCraLnkPort()); }},
    };
    // The cases share one installation, so a prompt filled from another type's fields would show
    // the values an earlier case stored. The host gets ".x" added, as in "10.0.0.1.x", which tells
    // the typed text from the default.
    for (const Case& c : cases) {
        c.preset(dades());
        DialogScript dialogs;
        dialogs.choose(c.label).any(typeOver(c.host, c.host + ".x")).any(typeOver(c.portDefault, c.portTyped));
        command(ID_MENU_CONFIGURE);
        EXPECT_EQ(titles(dialogs), (std::vector<std::string>{"Choose connection type", "IP dest", "IP Port"}));
        EXPECT_EQ(dades().getTipusConexio(), c.type);
        EXPECT_EQ(c.stored(dades()), std::make_pair(c.host + ".x", c.port)) << c.label;
    }
}

// The type list opens on the type the installation uses, so that OK keeps it.
TEST_F(ConnectionCommandsTest, TypeListOpensOnTheInstallationsOwnType)
{
    // The row number equals the type because the labels run from 0 without gaps. Going from 4 down
    // to 1 and up to 6, the last row, shows that the selection follows the installation and not
    // the previous dialog.
    for (int type : {4, 1, 6}) {
        dades().setTipusConexio(type);
        DialogScript dialogs;
        dialogs.press(wxID_CANCEL);
        command(ID_MENU_CONFIGURE);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].selection, type);
    }
}

// A port the link could never dial is refused in the words of the data form,
// and asked for again from the port kept; nothing is stored until one fits.
TEST_F(ConnectionCommandsTest, TcpPortThatIsNoPortNumberIsRefusedAndAskedForAgain)
{
    dades().setIpDest("10.0.0.1");
    dades().setIpPort(3000);
    DialogScript dialogs;
    // Each refusal takes one OK and brings back the port prompt alone, filled with 3000 and not
    // the rejected text. The host is not asked for again.
    dialogs.choose("4 - TCP/IP")
        .any(typeOver("10.0.0.1", "10.0.0.2"))
        .any(typeOver("3000", "70000"))
        .press(wxID_OK)
        .any(typeOver("3000", "abc"))
        .press(wxID_OK)
        .any(typeOver("3000", "4464"));
    command(ID_MENU_CONFIGURE);
    // No answer left over means the chain went through all seven steps; one that stopped early
    // would leave some pending.
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(dialogs.messages(),
              (std::vector<std::string>{"Value 70000 of TCP Port is not valid: a port number from 0 to 65535",
                                        "Value abc of TCP Port is not valid: a port number from 0 to 65535"}));
    // The host typed before the two refusals survives them and is stored together with the
    // accepted port.
    EXPECT_EQ(dades().getIpDest(), "10.0.0.2");
    EXPECT_EQ(dades().getIpPort(), 4464);
}

// A host the installation file has no byte for is refused by name and asked
// for again.
TEST_F(ConnectionCommandsTest, HostOutsideWindows1252IsRefusedAndAskedForAgain)
{
    dades().setIpDest("10.0.0.1");
    DialogScript dialogs;
    dialogs.choose("4 - TCP/IP")
        .any([](wxDialog* dialog) {
            // The three escaped bytes are a single UTF-8 character that Windows-1252 lacks, so the
            // text is built from UTF-8 here instead of going through typeOver.
            dynamic_cast<wxTextEntryDialog*>(dialog)->SetValue(wxString::FromUTF8("\xe6\x97\xa5.example"));
            return static_cast<int>(wxID_OK);
        })
        .press(wxID_OK)
        .any(typeOver("10.0.0.1", "site.example"))
        .type("3000");
    command(ID_MENU_CONFIGURE);
    EXPECT_EQ(dialogs.pending(), 0u);
    // The five are type, host, refusal, host again and port, which puts the refusal at index 2.
    ASSERT_EQ(dialogs.seen().size(), 5u);
    EXPECT_EQ(dialogs.seen()[2].shownMessage,
              wxString::FromUTF8("IP host: I couldn't use this text, it has characters outside Windows-1252: "
                                 "\xe6\x97\xa5"));
    EXPECT_EQ(dades().getIpDest(), "site.example");
}

// What the Data page and the settings chain change is the installation's:
// closing it asks first, as after any other edit.
TEST_F(ConnectionCommandsTest, DataPageAndSettingsEditsAreChangesTheSaveQuestionFollows)
{
    const std::vector<std::function<void()>> edits = {
        [this] {
            select("Data");
            CPanelDades* form = dataForm();
            // A failed ASSERT leaves just this lambda, not the test, so the loop below still goes
            // on to its save question.
            ASSERT_NE(form, nullptr);
            wxTextCtrl* client = form->getField(CPanelDades::FieldNomClient);
            client->SetFocus();
            // WriteText inserts at the cursor as typing does and raises a text event, unlike
            // ChangeValue.
            client->WriteText("New client");
            select("System");   // leaving the page commits it
            EXPECT_EQ(dades().getNomClient(), "New client");
        },
        [this] {
            DialogScript dialogs;
            dialogs.choose("4 - TCP/IP").type("10.0.0.9").type("4464");
            command(ID_MENU_CONFIGURE);
            EXPECT_EQ(dades().getIpDest(), "10.0.0.9");
        },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        // Cleared before each edit, so that the save question can be due to this edit alone and
        // not to the new installation or the edit before it.
        gestor->installation.clearModified();
        edits[i]();
        closeExpectingTheSaveQuestion();
    }
}

TEST_F(ConnectionCommandsTest, CancelOrEmptyTextAtAnyStepStoresNothing)
{
    ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "192.168.1.10", 10001));
    dades().setTelfConexio("5550100");
    // Modem chain stopped at each of its five steps, then the TCP chain at its two.
    std::vector<std::function<void(DialogScript&)>> scripts = {
        [](DialogScript& d) { d.press(wxID_CANCEL); },
        [](DialogScript& d) { d.choose("2 - Modem").press(wxID_CANCEL); },
        [](DialogScript& d) { d.choose("2 - Modem").choose("COM5").type(""); },
        [](DialogScript& d) { d.choose("2 - Modem").choose("COM5").press(wxID_CANCEL); },
        [](DialogScript& d) { d.choose("2 - Modem").choose("COM5").type("1").press(wxID_CANCEL); },
        [](DialogScript& d) { d.choose("2 - Modem").choose("COM5").type("1").press(wxID_YES).press(wxID_CANCEL); },
        [](DialogScript& d) { d.choose("4 - TCP/IP").type(""); },
        [](DialogScript& d) { d.choose("4 - TCP/IP").type("10.1.1.1").type(""); },
    };
    for (size_t i = 0; i < scripts.size(); ++i) {
        DialogScript dialogs;
        // The scripts run on the same installation without a reset, so a leak also shows in the
        // scripts after it; the lowest number reported is the one that caused it.
        scripts[i](dialogs);
        command(ID_MENU_CONFIGURE);
        EXPECT_EQ(dades().getTipusConexio(), 4) << "script " << i;
        EXPECT_EQ(dades().getIpDest(), "192.168.1.10") << "script " << i;
        EXPECT_EQ(dades().getTelfConexio(), "5550100") << "script " << i;
        EXPECT_FALSE(dades().getCallback()) << "script " << i;
        EXPECT_EQ(portcom(2), "1") << "script " << i;   // as config.xml came
    }
}

TEST_F(ConnectionCommandsTest, ConnectWithIncompleteSettingsRunsTheChainFirstThenFails)
{
    DialogScript dialogs;
    // The new installation has no usable connection yet, so Connect opens the type list first.
    // Cancel ends that chain, and OK closes the error box that follows.
    dialogs.press(wxID_CANCEL).press(wxID_OK);
    command(ID_TOOL_CONNECT);
    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(dialogs.seen()[0].title, "Choose connection type");
    EXPECT_EQ(dialogs.seen()[1].title, "Error");
    EXPECT_EQ(dialogs.seen()[1].message, gestor->getLastError());
    EXPECT_FALSE(frame->isConnected());
    // The tool stays enabled so that the user can correct the settings and try again.
    EXPECT_TRUE(toolEnabled(ID_TOOL_CONNECT));
}

TEST_F(ConnectionCommandsTest, DisconnectAlwaysLeavesTheWindowNotConnected)
{
    // The window is only marked as connected, with no link opened behind it, and the command must
    // still end with the closed message and the flag cleared.
    frame->setConnected(true);
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    command(ID_TOOL_DISCONNECT);
    // at() throws if no dialog came, which the test framework reports as a failure, where plain
    // indexing would be undefined.
    EXPECT_EQ(dialogs.seen().at(0).message, "Connection closed");
    EXPECT_FALSE(frame->isConnected());
    EXPECT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");
}

} // namespace
