// The keypad bar: what it shows and clears, which controls follow the link,
// and single codes received and sent by keypad address through the
// controller against the panel simulator.

#include "tests/gui/ConnectedFrameTest.h"
#include "tests/gui/GtkInput.h"
#include "tests/document/TempDir.h"
#include "tests/platform/DeclaredPictures.h"

#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "model/CCodi.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/CPanelKeyPad.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#ifdef KESTRIN_HAVE_PANELSIM
#include "link/ProtocolCodes.h"
#endif
#include "platform/IProgress.h"

#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

void click(CPanelKeyPad* bar, wxWindowID id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(event);
}

std::string text(wxTextCtrl* field)
{
    return toStd(field->GetValue());
}

void typeInto(wxTextCtrl* field, const wxString& text)
{
    field->Clear();
    field->WriteText(text);
}

void fill(CPanelKeyPad* bar, const std::string& bus, const std::string& keypad, const std::string& value)
{
    typeInto(bar->getBusField(), toWx(bus));
    typeInto(bar->getKpField(), toWx(keypad));
    typeInto(bar->getValueField(), toWx(value));
}

class KeyPadTest : public ::testing::Test {
protected:
    void SetUp() override { window = new wxFrame(nullptr, wxID_ANY, "keypad"); }
    void TearDown() override
    {
        window->Destroy();
        flushEvents();
    }

    CPanelKeyPad* makeBar() { return new CPanelKeyPad(window, -1, wxDefaultPosition, wxDefaultSize, wxNO_BORDER); }

    wxFrame* window = nullptr;
};

TEST_F(KeyPadTest, NewBarAddressesTheFirstBusDeviceWithEmptyFields)
{
    CPanelKeyPad* bar = makeBar();
    EXPECT_EQ(text(bar->getBusField()), "000");
    EXPECT_EQ(text(bar->getKpField()), "");
    EXPECT_EQ(text(bar->getValueField()), "");
    EXPECT_EQ(bar->getGrup().getCodeCount(), 1);
    EXPECT_EQ(bar->getGrup().getCode(0), &bar->getCodi());
    EXPECT_EQ(bar->GetSize(), CPanelKeyPad::DefaultSize);
    EXPECT_EQ(bar->GetPosition(), wxPoint(0, 0));
    EXPECT_LT(ID_KEYPAD_RECEIVE, ID_KEYPAD_SEND);
    // Without their picture files the buttons still show a picture.
    EXPECT_TRUE(bar->getReceiveButton()->GetBitmapLabel().IsOk());
    EXPECT_TRUE(bar->getSendButton()->GetBitmapLabel().IsOk());
}

TEST_F(KeyPadTest, ReadingClearsTheCodeDownToTheTypedTexts)
{
    CPanelKeyPad* bar = makeBar();
    // What the panel told about the last address.
    CCodi& code = bar->getCodi();
    code.setFromDescriptor(0x08, 0x05);
    ASSERT_NE(code.getType(), 0);
    ASSERT_FALSE(code.getAddress().empty());

    fill(bar, "", "0004", "7");
    ASSERT_TRUE(bar->readValues());
    EXPECT_EQ(code.getType(), 0);
    EXPECT_EQ(code.getMemory(), 0);
    EXPECT_EQ(code.getAddress(), "");
    EXPECT_EQ(code.getKpAddress(), "0004");
    EXPECT_EQ(code.getValue(), "7");   // no type: stored as typed
    EXPECT_EQ(bar->getGrup().getBusDir(), "");

    fill(bar, "1f", "0005", "");
    ASSERT_TRUE(bar->readValues());
    EXPECT_EQ(bar->getGrup().getBusDir(), "1f");
    EXPECT_EQ(code.getKpAddress(), "0005");
}

// A bus address names a station as Add component takes it, and no field
// takes a character the panel has no byte for: the bar keeps what it held,
// and nothing goes out. A refusal is no transfer: every field keeps what was
// typed, the value too, for the installer to mend the text named.
TEST_F(KeyPadTest, RefusedFieldsAreToldKeepWhatWasTypedAndNothingIsRead)
{
    CPanelKeyPad* bar = makeBar();
    fill(bar, "01", "0004", "7");
    ASSERT_TRUE(bar->readValues());
    const wxString refusal = "I couldn't use this text, it has characters outside Windows-1252: ";
    // The refusal of a text names the field it was typed into.
    struct Case {
        const char* bus;
        wxString keypad;
        wxString value;
        wxString message;
    } cases[] = {
        {"zz", "0005", "8", "Value zz of Bus Address is not valid: hexadecimal digits from 0 to 3F"},
        {"123", "0005", "8", "Value 123 of Bus Address is not valid: hexadecimal digits from 0 to 3F"},
        {"1f ", "0005", "8", "Value 1f  of Bus Address is not valid: hexadecimal digits from 0 to 3F"},
        // Bit 6 of a frame's destination makes it a broadcast that every
        // device carries out; bit 7 is the sequence bit of a frame to the
        // station below (81 reaches 01).
        {"40", "0005", "8", "Value 40 of Bus Address is not valid: hexadecimal digits from 0 to 3F"},
        {"81", "0005", "8", "Value 81 of Bus Address is not valid: hexadecimal digits from 0 to 3F"},
        {"7F", "0005", "8", "Value 7F of Bus Address is not valid: hexadecimal digits from 0 to 3F"},
        {"02", "0005", wxString::FromUTF8("Abc \xe6\x97\xa5\xe6\x9c\xac \xe2\x82\xac"),
         "Value: " + refusal + wxString::FromUTF8("\xe6\x97\xa5\xe6\x9c\xac")},
        {"01", "0004", wxString::FromUTF8("Abc \xe6\x97\xa5\xe6\x9c\xac \xe2\x82\xac"),
         "Value: " + refusal + wxString::FromUTF8("\xe6\x97\xa5\xe6\x9c\xac")},
        {"02", wxString::FromUTF8("00\xe6\x97\xa5"), "8",
         "KeyPad Address: " + refusal + wxString::FromUTF8("\xe6\x97\xa5")},
        {"02", "00005", "8",
         "Value 00005 of KeyPad Address is not valid: one to four hexadecimal digits, from 0 to FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        fill(bar, c.bus, "", "");
        typeInto(bar->getKpField(), c.keypad);
        typeInto(bar->getValueField(), c.value);
        for (wxWindowID button : {ID_KEYPAD_SEND, ID_KEYPAD_RECEIVE}) {
            DialogScript dialogs;
            dialogs.press(wxID_OK);
            click(bar, button);
            ASSERT_EQ(dialogs.seen().size(), 1u);
            EXPECT_EQ(dialogs.seen()[0].title, "Error");
            EXPECT_EQ(dialogs.seen()[0].shownMessage, c.message);
            EXPECT_EQ(bar->getGrup().getBusDir(), "01");
            EXPECT_EQ(bar->getCodi().getKpAddress(), "0004");
            EXPECT_EQ(bar->getCodi().getValue(), "7");
            EXPECT_EQ(text(bar->getBusField()), c.bus);
            EXPECT_EQ(bar->getKpField()->GetValue(), c.keypad);
            EXPECT_EQ(bar->getValueField()->GetValue(), c.value);
        }
    }
}

TEST_F(KeyPadTest, OnlyButtonsAndFieldsFollowTheLink)
{
    CPanelKeyPad* bar = makeBar();
    const std::vector<wxWindow*> controls = {bar->getReceiveButton(), bar->getSendButton(), bar->getBusField(),
                                             bar->getKpField(), bar->getValueField()};
    for (wxWindow* control : controls) {
        EXPECT_TRUE(control->IsThisEnabled());
    }
    bar->disableControls();
    int labels = 0;
    for (wxWindow* child : bar->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child) != nullptr) {
            EXPECT_TRUE(child->IsThisEnabled()) << toStd(child->GetLabel());
            ++labels;
        }
    }
    EXPECT_EQ(labels, 3);
    for (wxWindow* control : controls) {
        EXPECT_FALSE(control->IsThisEnabled());
    }
    bar->enableControls();
    for (wxWindow* control : controls) {
        EXPECT_TRUE(control->IsThisEnabled());
    }
}

// As wide as a main window gives it: the labels keep their whole text, the
// fields share out the rest by their proportions (1, 2, 3), and labels,
// fields and buttons line up on one middle line.
TEST_F(KeyPadTest, LabelsKeepTheirTextAndEveryControlSitsOnOneLine)
{
    auto* bar = new CPanelKeyPad(window, -1, wxDefaultPosition, wxSize(900, 30), wxNO_BORDER);
    bar->SetSize(900, bar->GetBestSize().GetHeight());
    bar->Layout();
    std::vector<wxWindow*> controls;
    for (wxWindow* child : bar->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            EXPECT_GE(label->GetSize().GetWidth(), label->GetTextExtent(label->GetLabel()).GetWidth())
                << toStd(label->GetLabel());
        }
        controls.push_back(child);
    }
    ASSERT_EQ(controls.size(), 8u);
    const wxRect first = controls.front()->GetRect();
    for (wxWindow* control : controls) {
        const wxRect rect = control->GetRect();
        EXPECT_NEAR(rect.y + rect.height / 2.0, first.y + first.height / 2.0, 1.0) << toStd(control->GetLabel());
    }
    const int bus = bar->getBusField()->GetSize().GetWidth();
    const int keypad = bar->getKpField()->GetSize().GetWidth();
    const int value = bar->getValueField()->GetSize().GetWidth();
    EXPECT_LT(bus, keypad);
    EXPECT_LT(keypad, value);
}

// The bar's arrows are pictures of the program folder: one whose header
// declares more pixels than any icon is not decoded, and the toolkit's own
// arrow stands in for it.
TEST_F(KeyPadTest, AnArrowPictureDeclaringMorePixelsThanAnyIconIsNotDecoded)
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxInitAllImageHandlers();
    TempDir folder;
    std::filesystem::create_directories(folder.path("icons/keypad"));
    for (const char* name : {"icons/keypad/back.png", "icons/keypad/forward.png"})
        std::ofstream(folder.path(name), std::ios::binary) << declared::png(8000, 5001);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path(""));
    CPanelKeyPad* bar = makeBar();
    std::filesystem::current_path(previous);
    for (wxBitmapButton* button : {bar->getReceiveButton(), bar->getSendButton()}) {
        const wxBitmap arrow = button->GetBitmapLabel();
        ASSERT_TRUE(arrow.IsOk());
        EXPECT_LT(arrow.GetWidth(), 100);
        EXPECT_LT(arrow.GetHeight(), 100);
    }
}

TEST_F(KeyPadTest, WithoutAControllerReceiveOnlyReadsAndSendReadsAndRedraws)
{
    CPanelKeyPad* bar = makeBar();
    fill(bar, "01", "00fe", "12");
    click(bar, ID_KEYPAD_RECEIVE);
    EXPECT_EQ(text(bar->getKpField()), "00fe");
    EXPECT_EQ(bar->getCodi().getValue(), "12");
    EXPECT_EQ(bar->getGrup().getBusDir(), "01");
    click(bar, ID_KEYPAD_SEND);
    EXPECT_EQ(text(bar->getKpField()), bar->getCodi().getKpAddress());
    EXPECT_EQ(text(bar->getValueField()), "12");
    EXPECT_EQ(text(bar->getBusField()), "01");
}

// As wide as the main window gives it: the proportions share out the width.
CPanelKeyPad* barIn(wxWindow* frame, CGestor* gestor)
{
    auto* bar = new CPanelKeyPad(frame, -1, wxDefaultPosition, wxSize(1000, 30), wxNO_BORDER);
    bar->setGestor(gestor);
    return bar;
}

class KeyPadFrameTest : public FrameTest {
protected:
    CPanelKeyPad* makeBar() { return barIn(frame, gestor); }
};

TEST_F(KeyPadFrameTest, FailedTransferShowsTheControllersErrorAndRedrawsOnlyAfterAReceive)
{
    start();
    newInstallation("KX100", "2");
    CPanelKeyPad* bar = makeBar();
    fill(bar, "01", "00fe", "12");
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        click(bar, ID_KEYPAD_RECEIVE);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Error");
        EXPECT_EQ(dialogs.seen()[0].message, "Not connected");
    }
    EXPECT_EQ(text(bar->getKpField()), bar->getCodi().getKpAddress());   // redrawn from the code
    fill(bar, "01", "0004", "12");
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        click(bar, ID_KEYPAD_SEND);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Not connected"});
    }
    EXPECT_EQ(text(bar->getValueField()), "12");
}

#ifdef KESTRIN_HAVE_PANELSIM

class KeyPadPanelTest : public ConnectedFrameTest {
protected:
    static constexpr int EntryTimeEeprom = 0x0105;   // "Entry time (s)", keypad address 0004, decimal

    CPanelKeyPad* makeBar() { return barIn(frame, gestor); }
};

TEST_F(KeyPadPanelTest, ReceiveShowsTheValueInTheFormOfTheReportedTypeAndResolvesEveryTime)
{
    panel.writeEeprom(EntryTimeEeprom, {77});
    CPanelKeyPad* bar = makeBar();
    for (const char* bus : {"01", ""}) {   // empty: the main panel's own address
        SCOPED_TRACE(bus);
        fill(bar, bus, "0004", "");
        DialogScript dialogs;
        click(bar, ID_KEYPAD_RECEIVE);
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
        EXPECT_EQ(text(bar->getValueField()), "077");
        EXPECT_EQ(text(bar->getKpField()), "0004");
        EXPECT_EQ(text(bar->getBusField()), bus);
    }
    // Nothing the first receive learnt was reused by the second.
    EXPECT_EQ(panel.receivedCommands(CommandCode::ResolveAddress).size(), 2u);
}

TEST_F(KeyPadPanelTest, SendWritesTheValueForTheReportedTypeAndKeepsTheTypedText)
{
    CPanelKeyPad* bar = makeBar();
    fill(bar, "01", "0004", "45");
    {
        DialogScript dialogs;
        click(bar, ID_KEYPAD_SEND);
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    EXPECT_EQ(panel.readEeprom(EntryTimeEeprom, 1), CPanelSim::Bytes{45});
    // The decimal type writes "045"; the field keeps what was typed.
    EXPECT_EQ(text(bar->getValueField()), "45");
    EXPECT_EQ(panel.receivedCommands(CommandCode::ResolveAddress).size(), 1u);
}

// The typed value is checked against the type the panel reports: one the
// code cannot hold as typed reaches the panel as nothing at all.
TEST_F(KeyPadPanelTest, SendRefusesValuesTheReportedTypeCannotHoldAndWritesNothing)
{
    struct Case {
        std::string keypad;
        int address;
        int size;
        std::string typed;
        std::string accepted;
    } cases[] = {
        {"0004", EntryTimeEeprom, 1, " 45", "a number from 0 to 255"},
        // Past the byte: the check's own words, not only that it failed.
        {"0004", EntryTimeEeprom, 1, "300", "a number from 0 to 255"},
        {"0005", 0x0106, 3, "12345Z", "hexadecimal digits 0-9 A-F only"},
        {"0009", 0x0140, 1, "25:99", "a time of day H:MM from 0:00 to 24:45, minutes 00, 15, 30 or 45"},
    };
    CPanelKeyPad* bar = makeBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keypad);
        const CPanelSim::Bytes before = panel.readEeprom(c.address, c.size);
        fill(bar, "01", c.keypad, c.typed);
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        click(bar, ID_KEYPAD_SEND);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Value " + c.typed + " of code " + c.keypad +
                                                               " is not valid: " + c.accepted});
        EXPECT_EQ(panel.readEeprom(c.address, c.size), before);
        EXPECT_EQ(text(bar->getValueField()), c.typed);
    }
}

// A receive that fails leaves nothing that looks read. The line is lost
// after the panel told what keypad address 0005 stands for (three bytes of
// hexadecimal digits) and before the read: the value field does not show the
// last value in the looked-up type's form ("030FFF"), nor the value of 0004,
// and the bar holds no other text a Send would start from.
TEST_F(KeyPadPanelTest, AReceiveLostAfterTheAddressLookupShowsNoValueAsRead)
{
    panel.writeEeprom(EntryTimeEeprom, {30});
    panel.writeEeprom(0x0106, {0x00, 0x00, 0x42});
    CPanelKeyPad* bar = makeBar();
    fill(bar, "", "0004", "");
    {
        DialogScript dialogs;
        click(bar, ID_KEYPAD_RECEIVE);
        ASSERT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    ASSERT_EQ(text(bar->getValueField()), "030");

    CPanelSim::Faults faults;
    faults.closeAtRequest = 2;   // the lookup is answered, the read is not
    panel.setFaults(faults);
    typeInto(bar->getKpField(), "0005");
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        click(bar, ID_KEYPAD_RECEIVE);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Connection lost"});
    }
    ASSERT_EQ(panel.receivedCommands(CommandCode::ResolveAddress).size(), 2u) << "the lookup went through";
    EXPECT_FALSE(frame->isConnected());
    EXPECT_EQ(text(bar->getValueField()), "");
    EXPECT_EQ(bar->getCodi().getValue(), "");
    EXPECT_EQ(text(bar->getKpField()), "0005");
}

class KeyPadBarTest : public KeyPadPanelTest {
protected:
    static constexpr int InstallerCodeEeprom = 0x0100;   // keypad address 0001
    static constexpr int CraLinkCodeEeprom = 0x0102;     // keypad address 0002
    static constexpr int AccountNumberEeprom = 0x0106;   // keypad address 0005, three bytes of hex digits

    // The main window's own bar, shown as the KeyPad tool shows it.
    CPanelKeyPad* shownBar()
    {
        toggleTool(ID_TOOL_KEYPAD, true);
        return frame->getKeyPad();
    }
    void reconnect()
    {
        panel.setFaults(CPanelSim::Faults());
        if (frame->isConnected()) {
            DialogScript dialogs;
            dialogs.press(wxID_OK);
            command(ID_TOOL_DISCONNECT);
        }
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_CONNECT);
        ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"Connected"}) << gestor->getLastError();
    }
    // The installer's keys, over what the field held.
    void typeKeysInto(wxTextCtrl* field, const char* keys)
    {
        field->SetFocus();
        flushEvents();
        ASSERT_TRUE(GtkInput::hasKeyboard(field));
        field->SelectAll();
        GtkInput::typeKeys(frame, keys);
        flushEvents();
    }
    void receive(CPanelKeyPad* bar, const std::string& keypad)
    {
        typeInto(bar->getKpField(), toWx(keypad));
        DialogScript dialogs;
        click(bar, ID_KEYPAD_RECEIVE);
        ASSERT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
};

// Receive 0001, ask for another address and have the receive fail: the
// value of 0001 must not stay where a Send would write it into the other
// address. A value received from the address asked for, or typed for it,
// stays; and a Send of an emptied field is refused before anything goes.
TEST_F(KeyPadBarTest, AFailedReceiveKeepsOnlyAValueOfTheAddressAskedFor)
{
    using Faults = CPanelSim::Faults;
    struct Case {
        const char* name;
        const char* keypad;          // asked for by the receive that fails
        const char* typedValue;      // typed for it first, or null
        std::function<void(Faults&)> fault;
        const char* shown;           // the value field after the failure
    } cases[] = {
        {"line cut", "0002", nullptr, [](Faults& f) { f.closeAtRequest = 1; }, ""},
        {"panel silent", "0002", nullptr, [](Faults& f) { f.drop = 1; }, ""},
        {"address the panel does not know", "00FE", nullptr, [](Faults&) {}, ""},
        {"line cut on the address received from", "0001", nullptr, [](Faults& f) { f.closeAtRequest = 1; }, "1234"},
        {"line cut on the address typed for", "0002", "4D22", [](Faults& f) { f.closeAtRequest = 1; }, "4D22"},
    };
    CPanelKeyPad* bar = shownBar();
    typeInto(bar->getBusField(), "");
    const CPanelSim::Bytes craLinkCode = panel.readEeprom(CraLinkCodeEeprom, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!frame->isConnected()) {
            ASSERT_NO_FATAL_FAILURE(reconnect());
        }
        ASSERT_NO_FATAL_FAILURE(receive(bar, "0001"));
        ASSERT_EQ(text(bar->getValueField()), "1234");
        // Typing an address, even the one shown, empties the value first.
        if (text(bar->getKpField()) != c.keypad) {
            typeInto(bar->getKpField(), c.keypad);
        }
        if (c.typedValue != nullptr) {
            typeInto(bar->getValueField(), c.typedValue);
        }
        Faults faults;
        c.fault(faults);
        panel.setFaults(faults);
        {
            DialogScript dialogs;
            dialogs.press(wxID_OK);
            click(bar, ID_KEYPAD_RECEIVE);
            ASSERT_EQ(dialogs.seen().size(), 1u);
            EXPECT_EQ(dialogs.seen()[0].title, "Error");
        }
        panel.setFaults(Faults());
        EXPECT_EQ(text(bar->getValueField()), c.shown);
        EXPECT_EQ(text(bar->getKpField()), c.keypad);
        if (*c.shown == '\0') {
            if (!frame->isConnected()) {
                ASSERT_NO_FATAL_FAILURE(reconnect());
            }
            panel.clearReceived();
            DialogScript dialogs;
            dialogs.press(wxID_OK);
            click(bar, ID_KEYPAD_SEND);
            EXPECT_EQ(dialogs.messages(), std::vector<std::string>{std::string("Value: nothing to send to code ") +
                                                                   c.keypad + "; type the value or receive it first"});
            EXPECT_TRUE(panel.received().empty()) << "nothing went to the panel";
        }
        EXPECT_EQ(panel.readEeprom(CraLinkCodeEeprom, 2), craLinkCode);
    }
}

// As on a keypad, the value shown is one code's of one device. The road it
// was found on: Entry time (keypad address 0004, 030) received, 0005 (the
// account number, 000042) typed over the keypad address with the keys, Value
// left alone, Send: 030FFF went over the account number.
TEST_F(KeyPadBarTest, ATypedKeypadAddressEmptiesTheValueOfTheLastOne)
{
    panel.writeEeprom(EntryTimeEeprom, {30});
    panel.writeEeprom(AccountNumberEeprom, {0x00, 0x00, 0x42});
    CPanelKeyPad* bar = shownBar();
    typeInto(bar->getBusField(), "");
    ASSERT_NO_FATAL_FAILURE(receive(bar, "0004"));
    ASSERT_EQ(text(bar->getValueField()), "030");

    ASSERT_NO_FATAL_FAILURE(typeKeysInto(bar->getKpField(), "0005"));
    ASSERT_EQ(text(bar->getKpField()), "0005");
    EXPECT_EQ(text(bar->getValueField()), "");
    panel.clearReceived();
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        click(bar, ID_KEYPAD_SEND);
        EXPECT_EQ(dialogs.messages(),
                  std::vector<std::string>{"Value: nothing to send to code 0005; type the value or receive it first"});
    }
    EXPECT_TRUE(panel.received().empty()) << "nothing went to the panel";
    EXPECT_EQ(panel.readEeprom(AccountNumberEeprom, 3), (CPanelSim::Bytes{0x00, 0x00, 0x42}));
    EXPECT_EQ(text(bar->getKpField()), "0005");

    // A value typed after the address is the one sent.
    ASSERT_NO_FATAL_FAILURE(typeKeysInto(bar->getValueField(), "000043"));
    {
        DialogScript dialogs;
        click(bar, ID_KEYPAD_SEND);
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    EXPECT_EQ(panel.readEeprom(AccountNumberEeprom, 3), (CPanelSim::Bytes{0x00, 0x00, 0x43}));
    EXPECT_EQ(panel.readEeprom(EntryTimeEeprom, 1), CPanelSim::Bytes{30});
}

// A refusal is no transfer: the installer mends the address named, with the
// keys, and sends the value typed with it, without typing it again.
TEST_F(KeyPadBarTest, AValueTypedWithARefusedAddressIsSentOnceTheAddressIsMended)
{
    struct Case {
        const char* bus;
        const char* keypad;
        const char* refusal;
        bool mendBus;        // else the keypad address
        const char* mended;
    } cases[] = {
        {"0G", "0005", "Value 0G of Bus Address is not valid: hexadecimal digits from 0 to 3F", true, "01"},
        {"01", "00005",
         "Value 00005 of KeyPad Address is not valid: one to four hexadecimal digits, from 0 to FFFF", false,
         "0005"},
    };
    CPanelKeyPad* bar = shownBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        panel.writeEeprom(AccountNumberEeprom, {0x00, 0x00, 0x42});
        ASSERT_NO_FATAL_FAILURE(typeKeysInto(bar->getBusField(), c.bus));
        ASSERT_NO_FATAL_FAILURE(typeKeysInto(bar->getKpField(), c.keypad));
        ASSERT_NO_FATAL_FAILURE(typeKeysInto(bar->getValueField(), "000043"));
        panel.clearReceived();
        {
            DialogScript dialogs;
            dialogs.press(wxID_OK);
            click(bar, ID_KEYPAD_SEND);
            EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.refusal});
        }
        EXPECT_TRUE(panel.received().empty()) << "something went to the panel";
        EXPECT_EQ(text(bar->getBusField()), c.bus);
        EXPECT_EQ(text(bar->getKpField()), c.keypad);
        EXPECT_EQ(text(bar->getValueField()), "000043");

        ASSERT_NO_FATAL_FAILURE(typeKeysInto(c.mendBus ? bar->getBusField() : bar->getKpField(), c.mended));
        EXPECT_EQ(text(bar->getValueField()), "000043");
        {
            DialogScript dialogs;
            click(bar, ID_KEYPAD_SEND);
            EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
        }
        EXPECT_EQ(panel.readEeprom(AccountNumberEeprom, 3), (CPanelSim::Bytes{0x00, 0x00, 0x43}));
    }
}

// Every other way the address shown comes to differ from the one the value
// belongs to: the value goes, and a Send sends nothing.
TEST_F(KeyPadBarTest, AValueNeverGoesToAnAddressItDoesNotBelongTo)
{
    struct Case {
        const char* name;
        std::function<void(CPanelKeyPad*)> steps;
        const char* sentTo;   // the keypad address the refused Send names
    } cases[] = {
        {"a value typed, then another keypad address",
         [](CPanelKeyPad* bar) {
             typeInto(bar->getKpField(), "0004");
             typeInto(bar->getValueField(), "45");
             typeInto(bar->getKpField(), "0005");
         },
         "0005"},
        {"a value received, then another bus address",
         [this](CPanelKeyPad* bar) {
             receive(bar, "0005");
             typeInto(bar->getBusField(), "01");
         },
         "0005"},
        {"a value typed, then another bus address",
         [](CPanelKeyPad* bar) {
             typeInto(bar->getKpField(), "0005");
             typeInto(bar->getValueField(), "000099");
             typeInto(bar->getBusField(), "01");
         },
         "0005"},
        // The value typed for a bus address the bar refused follows the
        // bus address typed in its place, and no further.
        {"a value typed for a bus address the bar refused, then another keypad address",
         [](CPanelKeyPad* bar) {
             typeInto(bar->getKpField(), "0004");
             typeInto(bar->getBusField(), "zz");
             typeInto(bar->getValueField(), "000099");
             DialogScript dialogs;
             dialogs.press(wxID_OK);
             click(bar, ID_KEYPAD_SEND);
             ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"Value zz of Bus Address is not valid: "
                                                                    "hexadecimal digits from 0 to 3F"});
             ASSERT_EQ(text(bar->getBusField()), "zz");
             typeInto(bar->getBusField(), "");
             ASSERT_EQ(text(bar->getValueField()), "000099");
             typeInto(bar->getKpField(), "0005");
         },
         "0005"},
    };
    panel.writeEeprom(AccountNumberEeprom, {0x00, 0x00, 0x42});
    CPanelKeyPad* bar = shownBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeInto(bar->getBusField(), "");
        ASSERT_NO_FATAL_FAILURE(receive(bar, "0004"));
        ASSERT_NO_FATAL_FAILURE(c.steps(bar));
        EXPECT_EQ(text(bar->getValueField()), "") << "the value of another address still shown";
        panel.clearReceived();
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        click(bar, ID_KEYPAD_SEND);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{std::string("Value: nothing to send to code ") +
                                                               c.sentTo + "; type the value or receive it first"});
        EXPECT_TRUE(panel.received().empty()) << "nothing went to the panel";
        EXPECT_EQ(text(bar->getValueField()), "");
        EXPECT_EQ(panel.readEeprom(AccountNumberEeprom, 3), (CPanelSim::Bytes{0x00, 0x00, 0x42}));
    }
}

// A keypad address the panel could not be asked about is refused by the bar,
// by the field's name and the text typed, and nothing goes out: the panel
// would answer for some other code, or for none ("Not valid address").
TEST_F(KeyPadBarTest, AKeypadAddressThatIsNoneIsRefusedByName)
{
    const std::string form = "one to four hexadecimal digits, from 0 to FFFF";
    struct Case {
        const char* typed;
        std::string message;
    } cases[] = {
        {"ZZZ", "Value ZZZ of KeyPad Address is not valid: " + form},
        {"", "KeyPad Address is empty: type the code's keypad address, " + form},
        {"00005", "Value 00005 of KeyPad Address is not valid: " + form},
    };
    CPanelKeyPad* bar = shownBar();
    typeInto(bar->getBusField(), "");
    for (const Case& c : cases) {
        for (wxWindowID button : {ID_KEYPAD_RECEIVE, ID_KEYPAD_SEND}) {
            SCOPED_TRACE(std::string(c.typed) + (button == ID_KEYPAD_SEND ? " sent" : " received"));
            typeInto(bar->getKpField(), c.typed);
            typeInto(bar->getValueField(), "45");
            panel.clearReceived();
            DialogScript dialogs;
            dialogs.press(wxID_OK);
            click(bar, button);
            ASSERT_EQ(dialogs.seen().size(), 1u);
            EXPECT_EQ(dialogs.seen()[0].title, "Error");
            EXPECT_EQ(dialogs.seen()[0].message, c.message);
            EXPECT_TRUE(panel.received().empty()) << "the panel was asked";
        }
    }
}

// A value received on one connection came from the panel reached then; the
// next connection may reach another: the value goes. One the installer typed
// for the address shown stays.
TEST_F(KeyPadBarTest, AReconnectKeepsOnlyAValueTypedForTheAddressShown)
{
    CPanelKeyPad* bar = shownBar();
    typeInto(bar->getBusField(), "");
    ASSERT_NO_FATAL_FAILURE(receive(bar, "0002"));
    ASSERT_EQ(text(bar->getValueField()), "4D21");
    ASSERT_NO_FATAL_FAILURE(reconnect());
    EXPECT_EQ(text(bar->getValueField()), "");
    EXPECT_EQ(text(bar->getKpField()), "0002");

    typeInto(bar->getValueField(), "4D22");
    ASSERT_NO_FATAL_FAILURE(reconnect());
    EXPECT_EQ(text(bar->getValueField()), "4D22");
    {
        DialogScript dialogs;
        click(bar, ID_KEYPAD_SEND);
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    EXPECT_EQ(panel.readEeprom(CraLinkCodeEeprom, 2), (CPanelSim::Bytes{0x4D, 0x22}));
}

// The progress dialog of the operation, as the toolkit shows it, with the
// link's tick falling due while it redraws once the operation has taken its
// first step (the code's write acknowledged): the tick reads the line, as it
// does whenever it falls due there, and finds it closed (waited for, at most
// WaitBound).
class TickOnFirstStep : public IProgressFactory {
public:
    static constexpr std::chrono::seconds WaitBound{10};

    TickOnFirstStep(IProgressFactory* real, MyFrame* frame, CGestor* gestor)
        : real(real), frame(frame), gestor(gestor)
    {
    }
    std::unique_ptr<IProgress> open(const std::string& title, const std::string& message, int maximum) override
    {
        return std::make_unique<Dialog>(real->open(title, message, maximum), this);
    }
    bool lineFoundClosed = false;

private:
    class Dialog : public IProgress {
    public:
        Dialog(std::unique_ptr<IProgress> shown, TickOnFirstStep* owner) : shown(std::move(shown)), owner(owner) {}
        bool update(int value, const std::string& message) override
        {
            // The protocol's own waits show the step count reached so far.
            if (owner->gestor->progressCount >= 1 && !owner->lineFoundClosed)
                owner->tickUntilTheLineIsFoundClosed();
            return shown->update(value, message);
        }

    private:
        std::unique_ptr<IProgress> shown;
        TickOnFirstStep* owner;
    };

    void tickUntilTheLineIsFoundClosed()
    {
        const auto deadline = std::chrono::steady_clock::now() + WaitBound;
        while (gestor->protocol.isStarted() && std::chrono::steady_clock::now() < deadline) {
            wxTimerEvent tick(*frame->getLinkTimer());
            frame->GetEventHandler()->ProcessEvent(tick);
            if (gestor->protocol.isStarted())
                wxMilliSleep(10);
        }
        lineFoundClosed = !gestor->protocol.isStarted();
    }

    IProgressFactory* real;
    MyFrame* frame;
    CGestor* gestor;
};

// The line lost right after the panel acknowledged the Send's last write:
// the value is in the panel, and the loss is told as every loss is, in one
// box, with the window showing the connection closed.
TEST_F(KeyPadBarTest, ALineLostRightAfterTheLastAcknowledgementOfASendIsTold)
{
    CPanelKeyPad* bar = shownBar();
    typeInto(bar->getBusField(), "");
    typeInto(bar->getKpField(), "0004");
    typeInto(bar->getValueField(), "45");
    CPanelSim::Faults faults;
    faults.closeAtRequest = 2;   // the lookup is answered, the write acknowledged, then the line goes
    panel.setFaults(faults);
    // The link's tick comes only where the dialog lets it through after the
    // write: one that fell due while the write waited for its ACK could read
    // the ACK and the loss together, and the write would fail as any request
    // on a lost line fails.
    frame->getLinkTimer()->Stop();
    TickOnFirstStep progress(gestor->progressFactory, frame, gestor);
    IProgressFactory* own = gestor->progressFactory;
    gestor->progressFactory = &progress;
    std::vector<std::string> messages;
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        click(bar, ID_KEYPAD_SEND);
        flushEvents();
        messages = dialogs.messages();
    }
    gestor->progressFactory = own;
    ASSERT_TRUE(progress.lineFoundClosed) << "the line closed within " << TickOnFirstStep::WaitBound.count() << " s";
    EXPECT_EQ(messages, std::vector<std::string>{"Connection lost"});
    EXPECT_EQ(panel.readEeprom(EntryTimeEeprom, 1), CPanelSim::Bytes{45});
    EXPECT_FALSE(frame->isConnected());
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");
}

// The keypad bar's receive redraws the editing page: what was typed there
// and not yet committed is committed first, not thrown away.
TEST_F(KeyPadPanelTest, ReceiveCommitsTheShownPageBeforeItsRedraw)
{
    select("System");
    CPanelCodi* entryTime = row("Entry time (s)");
    CPanelCodi* options = row("System options");
    ASSERT_TRUE(entryTime && options);
    wxCheckBox* keypadTamper = options->getCheckBoxes().at(2);
    ASSERT_EQ(toStd(keypadTamper->GetLabel()), "Keypad tamper");
    ASSERT_TRUE(keypadTamper->GetValue());
    entryTime->getTextControl()->ChangeValue("66");
    keypadTamper->SetValue(false);

    CPanelKeyPad* bar = makeBar();
    fill(bar, "01", "0001", "");
    {
        DialogScript dialogs;
        click(bar, ID_KEYPAD_RECEIVE);
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    EXPECT_EQ(text(bar->getValueField()), "1234");
    EXPECT_EQ(text(entryTime->getTextControl()), "66");
    EXPECT_EQ(entryTime->getCodi()->getValue(), "66");
    EXPECT_FALSE(keypadTamper->GetValue());
    EXPECT_EQ(options->getCodi()->getValue()[2], '0');
}

// The road it was found on, over TCP/IP: the line stalls past the
// program's last repeat of a look-up (Receive 0001, "No response") and
// delivers everything just as the installer sends a value typed for 0005.
// What the panel sent for 0001 (the installer code's place) must not be
// taken for 0005's: the value goes to the account number, the installer
// code stays, and the panel can be logged into as before.
TEST_F(KeyPadBarTest, ALookUpAnsweredAfterItFailedIsNotTakenForTheNextAddress)
{
    const CPanelSim::Bytes installerCode = panel.readEeprom(InstallerCodeEeprom, 2);
    panel.writeEeprom(AccountNumberEeprom, {0x00, 0x00, 0x42});
    CPanelKeyPad* bar = shownBar();
    typeInto(bar->getBusField(), "");
    typeInto(bar->getKpField(), "0001");
    CPanelSim::Faults faults;
    faults.holdAnswers = 1;
    panel.setFaults(faults);
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        click(bar, ID_KEYPAD_RECEIVE);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"No response"});
    }
    ASSERT_TRUE(frame->isConnected());
    ASSERT_NO_FATAL_FAILURE(typeKeysInto(bar->getKpField(), "0005"));
    ASSERT_NO_FATAL_FAILURE(typeKeysInto(bar->getValueField(), "7777"));
    {
        DialogScript dialogs;
        click(bar, ID_KEYPAD_SEND);
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    EXPECT_EQ(panel.readEeprom(AccountNumberEeprom, 3), (CPanelSim::Bytes{0x77, 0x77, 0xFF}));
    EXPECT_EQ(panel.readEeprom(InstallerCodeEeprom, 2), installerCode) << "the installer code was written";
    ASSERT_NO_FATAL_FAILURE(reconnect());
}

#endif

} // namespace
