// Code rows: what each code type shows, what the row writes back in the
// commit pass and what it leaves alone, and what it refuses as the installer
// leaves a field.

#include "tests/gui/FrameFixture.h"
#include "tests/gui/GtkInput.h"
#include "tests/gui/GuiHarness.h"

#include "panels/toolkit/Text1252.h"
#include "model/CCodi.h"
#include "panels/programming/CPanelCodi.h"
#include "app/MyFrame.h"
#include "panels/programming/CPanelEdit.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

namespace {

// Checks the row that edits one code by driving its controls and comparing them with the code
// behind them. makeCode prepares a code, makeRow puts a row on it, and setCodi builds the controls
// that the type calls for. showValues carries the code's value to the controls; readValues carries
// it back and returns false when the value is refused. Until that commit the code keeps what it
// had. A DialogScript answers the error boxes and has to exist before the step that raises them.
// The last test repeats the refusal in the application window with key presses and real focus
// changes.
class CodeRowTest : public ::testing::Test {
protected:
    void SetUp() override { window = new wxFrame(nullptr, wxID_ANY, "rows"); }
    void TearDown() override
    {
        // wxWidgets defers the deletion of a top-level window, so the events are run afterwards.
        // The rows are children of the frame and go with it, while the codes they point to are
        // still held by the fixture.
        window->Destroy();
        flushEvents();
    }

    // The vector holds pointers, so a returned reference stays good when later calls make the
    // vector grow. The type is set before the value because the type shapes what is stored: a
    // TypeNibble16 code given 34600 holds 34600FFFFFFFFFFF. Clearing the modified mark last means
    // a later isModified reports what the test did, not this setup.
    CCodi& makeCode(int type, const std::string& kpAddress, const std::string& descr, const std::string& value)
    {
        codes.push_back(std::make_unique<CCodi>());
        CCodi& code = *codes.back();
        code.setType(type);
        code.setKpAddress(kpAddress);
        code.setDescr(descr);
        code.setValue(value);
        code.clearModified();
        return code;
    }

    // The parent frame owns the row, so no test deletes it. The row works on the caller's code,
    // not on a copy, and a null code is allowed.
    CPanelCodi* makeRow(CCodi* code)
    {
        auto* row = new CPanelCodi(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                   "scrolledWindow");
        row->setCodi(code);
        return row;
    }

    wxFrame* window = nullptr;
    std::vector<std::unique_ptr<CCodi>> codes;
};

// The user mark is a prefix of the keypad address, so without an address both the mark and the
// dash disappear: user code 120 gives " u120 - ...", an empty address gives the description alone.
// The leading space is part of the label in all four cases.
TEST_F(CodeRowTest, LabelShowsKeypadAddressUserMarkAndDescription)
{
    struct Case {
        std::string kpAddress;
        bool user;
        std::string label;
    } cases[] = {
        {"120", true, " u120 - Installer code"},
        {"120", false, " 120 - Installer code"},
        {"", true, " Installer code"},
        {"", false, " Installer code"},
    };
    for (const Case& c : cases) {
        CCodi& code = makeCode(CCodi::TypeNibble4, c.kpAddress, "Installer code", "1234");
        code.setUserCode(c.user);
        CPanelCodi* row = makeRow(&code);
        ASSERT_NE(row->getLabel(), nullptr);
        EXPECT_EQ(toStd(row->getLabel()->GetLabel()), c.label) << c.kpAddress << " user " << c.user;
        EXPECT_EQ(toStd(row->getTextControl()->GetValue()), "1234");
        EXPECT_TRUE(row->getCheckBoxes().empty());
    }
}

// The limit counts characters as shown, so a quarter-hour time such as 22:30 needs 5, colon
// included.
TEST_F(CodeRowTest, FieldTakesAtMostTheTypesLength)
{
    struct Case {
        int type;
        size_t length;
    } cases[] = {
        {CCodi::TypeDecimal, 3},  {CCodi::TypeNibble4, 4},   {CCodi::TypeNibble6, 6},
        {CCodi::TypeNibble28, 28}, {CCodi::TypeString, 16},  {CCodi::TypeHoraQuart, 5},
        {CCodi::TypeNibble2, 2},  {CCodi::TypeNibble8, 8},   {CCodi::TypeNibble2_1N, 2},
        {CCodi::TypeNibble16, 16},
    };
    for (const Case& c : cases) {
        CCodi& code = makeCode(c.type, "1", "code", "");
        CPanelCodi* row = makeRow(&code);
        wxTextCtrl* field = row->getTextControl();
        ASSERT_NE(field, nullptr);
        field->SetFocus();
        // Typing goes through the limit; setting a value programmatically does not.
        field->ChangeValue("");
        // Forty characters exceed the longest limit in the table, 28, so the final length is set
        // by the field and not by the loop. Starting from an empty field matters, as text already
        // there would use up part of the limit.
        for (int i = 0; i < 40; ++i) {
            field->WriteText("1");
        }
        EXPECT_EQ(field->GetValue().length(), c.length) << "type " << c.type;
    }
}

TEST_F(CodeRowTest, BitmaskShowsEightBoxesFromTheValueByte)
{
    CCodi& code = makeCode(CCodi::TypeBitmask, "31", "Area options", "");
    for (int i = 0; i < 8; ++i) {
        code.setBitDescr(i, "bit " + std::to_string(i));
    }
    // 0x05 is binary 00000101: bits 0 and 2 are set, so the first and third boxes are ticked. Box
    // i stands for bit i, counted from the lowest.
    const uint8_t byte = 0x05;
    code.setValueFromBytes(&byte);
    CPanelCodi* row = makeRow(&code);

    // A bitmask row has boxes in place of the text field and the label, so callers must expect
    // null from getTextControl and getLabel for this type.
    ASSERT_EQ(row->getCheckBoxes().size(), 8u);
    EXPECT_EQ(row->getTextControl(), nullptr);
    EXPECT_EQ(row->getLabel(), nullptr);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(toStd(row->getCheckBoxes()[i]->GetLabel()), "bit " + std::to_string(i));
        EXPECT_EQ(row->getCheckBoxes()[i]->GetValue(), i == 0 || i == 2) << "bit " << i;
    }
    // The box title carries the keypad address and the description.
    bool titled = false;
    // The row has no label here, so the title is looked up among the child windows. The flag makes
    // the test fail if no static box turns up and the check inside the loop never runs.
    for (wxWindow* child : row->GetChildren()) {
        if (auto* box = dynamic_cast<wxStaticBox*>(child)) {
            EXPECT_EQ(toStd(box->GetLabel()), " 31 - Area options");
            titled = true;
        }
    }
    EXPECT_TRUE(titled);
}

TEST_F(CodeRowTest, BitmaskCommitsTheTickedBitsAsOneByte)
{
    CCodi& code = makeCode(CCodi::TypeBitmask, "", "Flags", "");
    const uint8_t none = 0;
    code.setValueFromBytes(&none);
    // Loading the byte may itself mark the code, so the mark is cleared again. What isModified
    // reports below then comes from the commit.
    code.clearModified();
    CPanelCodi* row = makeRow(&code);
    // SetValue on a check box sends no event, so readValues has to collect the ticks itself. Box 0
    // gives 0x01 and box 7 gives 0x80, together 0x81.
    row->getCheckBoxes()[0]->SetValue(true);
    row->getCheckBoxes()[7]->SetValue(true);

    EXPECT_TRUE(row->readValues());
    EXPECT_EQ(code.valueToBytes()[0], 0x81);
    EXPECT_TRUE(code.isModified());

    // Redraw puts the code's value back over the boxes.
    const uint8_t other = 0x02;
    // 0x02 has just bit 1 set, so the redraw must untick box 0 as well as tick box 1; adding ticks
    // to the old ones would not do.
    code.setValueFromBytes(&other);
    EXPECT_TRUE(row->showValues());
    EXPECT_FALSE(row->getCheckBoxes()[0]->GetValue());
    EXPECT_TRUE(row->getCheckBoxes()[1]->GetValue());
}

// Two rows, one editable and one for an output code, go through the same commit call.
TEST_F(CodeRowTest, CommitWritesEditableFieldsAndLeavesReadOnlyCodes)
{
    CCodi& editable = makeCode(CCodi::TypeNibble4, "1", "Code", "1234");
    CPanelCodi* row = makeRow(&editable);
    EXPECT_TRUE(row->getTextControl()->IsEditable());
    row->getTextControl()->ChangeValue("5678");
    EXPECT_EQ(editable.getValue(), "1234") << "nothing reaches the code before the commit";
    EXPECT_TRUE(row->readValues());
    EXPECT_EQ(editable.getValue(), "5678");
    EXPECT_TRUE(editable.isModified());

    CCodi& output = makeCode(CCodi::TypeSortida, "2", "Output", "");
    CPanelCodi* readOnly = makeRow(&output);
    EXPECT_FALSE(readOnly->getTextControl()->IsEditable());
    // The value is read back from the code instead of assumed empty, since the type may have made
    // something else of the empty text.
    const std::string before = output.getValue();
    // ChangeValue works even on a field the user cannot edit. The commit must therefore skip the
    // code by its kind, and skipping counts as success, not as a refusal.
    readOnly->getTextControl()->ChangeValue("typed");
    EXPECT_TRUE(readOnly->readValues());
    EXPECT_EQ(output.getValue(), before);
    EXPECT_FALSE(output.isModified());
}

// What the panel could not hold as typed is refused at the commit: the code
// keeps its value, the installer is told why and sees the value again.
TEST_F(CodeRowTest, CommitRefusesValuesTheCodeCannotHoldAndShowsTheStoredValueAgain)
{
    // Typed texts fit the length of their fields, so it is their content that gets refused: G and
    // Z are no hexadecimal digits, dots and plus signs do not count as separators, and even the
    // space before 45 is too much for a decimal code. 25:99 breaks both the hour and the minute
    // rule.
    struct Case {
        int type;
        std::string kpAddress;
        std::string stored;
        std::string typed;
        std::string accepted;
    } cases[] = {
        {CCodi::TypeNibble4, "0001", "1234", "12G4", "hexadecimal digits 0-9 A-F only"},
        {CCodi::TypeNibble6, "0005", "000042", "12345Z", "hexadecimal digits 0-9 A-F only"},
        {CCodi::TypeNibble8, "000B", "C0A80001", "1.2.3.4", "hexadecimal digits 0-9 A-F only"},
        {CCodi::TypeNibble16, "000E", "600123456FFFFFFF", "+34 600", "hexadecimal digits 0-9 A-F only"},
        {CCodi::TypeDecimal, "0004", "30", " 45", "a number from 0 to 255"},
        {CCodi::TypeHoraQuart, "0009", "22:30", "25:99",
         "a time of day H:MM from 0:00 to 24:45, minutes 00, 15, 30 or 45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CCodi& code = makeCode(c.type, c.kpAddress, "Code", c.stored);
        CPanelCodi* row = makeRow(&code);
        row->getTextControl()->ChangeValue(toWx(c.typed));
        // A fresh script in each round keeps the count of seen boxes to this case. The OK press is
        // queued before the commit because the box appears inside readValues.
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        EXPECT_FALSE(row->readValues());
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Error");
        EXPECT_EQ(dialogs.seen()[0].message,
                  "Value " + c.typed + " of code " + c.kpAddress + " is not valid: " + c.accepted);
        EXPECT_EQ(code.getValue(), c.stored);
        EXPECT_FALSE(code.isModified());
        EXPECT_EQ(toStd(row->getTextControl()->GetValue()), c.stored);
    }

    // A value the code holds as typed, or with what its type adds, is taken
    // without a word.
    CCodi& phone = makeCode(CCodi::TypeNibble16, "000E", "Phone", "600123456");
    CPanelCodi* row = makeRow(&phone);
    // Five digits are typed and the type fills the rest of the 16 with F. The stored value differs
    // from the typed one, yet this is no refusal.
    row->getTextControl()->ChangeValue("34600");
    DialogScript quiet;
    EXPECT_TRUE(row->readValues());
    EXPECT_TRUE(quiet.seen().empty());
    EXPECT_EQ(phone.getValue(), "34600FFFFFFFFFFF");
}

// A character the files and the panel have no byte for is not put in as
// another one: the installer is told which, in which code, and sees the
// stored value again.
TEST_F(CodeRowTest, CommitRefusesCharactersOutsideWindows1252AndShowsTheStoredValueAgain)
{
    CCodi& code = makeCode(CCodi::TypeString, "0007", "Name", "Shop");
    CPanelCodi* row = makeRow(&code);
    wxTextCtrl* field = row->getTextControl();
    // Taken from the field, not written as "Shop", because a string code may show more than the
    // letters it was given.
    const wxString stored = field->GetValue();
    field->Clear();
    // Two characters without a Windows-1252 byte, a space, then the euro sign, which has one
    // (0x80). The message must list the first two and leave the euro sign out.
    field->WriteText(wxString::FromUTF8("\xe6\x97\xa5\xe6\x9c\xac \xe2\x82\xac" "uro"));
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    EXPECT_FALSE(row->readValues());
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Error");
    EXPECT_EQ(dialogs.seen()[0].shownMessage,
              wxString::FromUTF8("Name: I couldn't use this text, it has characters outside Windows-1252: "
                                 "\xe6\x97\xa5\xe6\x9c\xac"));
    EXPECT_EQ(code.getValue().substr(0, 4), "Shop");
    EXPECT_FALSE(code.isModified());
    EXPECT_EQ(field->GetValue(), stored);
}

// showValues goes one way: the typed text is dropped without being committed, and the new value of
// the code takes its place.
TEST_F(CodeRowTest, RedrawReplacesTypedTextWithTheCodesValue)
{
    CCodi& code = makeCode(CCodi::TypeString, "5", "Name", "Shop");
    CPanelCodi* row = makeRow(&code);
    row->getTextControl()->ChangeValue("typed");
    code.setValue("Office");
    EXPECT_TRUE(row->showValues());
    EXPECT_EQ(toStd(row->getTextControl()->GetValue()), code.getValue());
    EXPECT_EQ(toStd(row->getTextControl()->GetValue()).substr(0, 6), "Office");
}

// With no code both directions report false, no child control is created, and the row keeps its
// default size of 300 by 25.
TEST_F(CodeRowTest, RowWithoutCodeHasNothingToShowOrWrite)
{
    CPanelCodi* row = makeRow(nullptr);
    EXPECT_FALSE(row->showValues());
    EXPECT_FALSE(row->readValues());
    EXPECT_EQ(row->GetChildren().size(), 0u);
    EXPECT_EQ(row->GetSize(), wxSize(300, 25));
}

TEST_F(CodeRowTest, TextEnterOnlyMovesTheFocus)
{
    CCodi& code = makeCode(CCodi::TypeString, "5", "Name", "Shop");
    CPanelCodi* row = makeRow(&code);
    row->getTextControl()->ChangeValue("typed");
    // The event is built by hand and handed to the row, which handles it before ProcessEvent
    // returns, so the code can be checked right away. Enter is no commit: the typed text stays in
    // the field.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, row->getTextControl()->GetId());
    enter.SetEventObject(row->getTextControl());
    const std::string before = code.getValue();
    row->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(code.getValue(), before);
    EXPECT_FALSE(code.isModified());
}

TEST_F(CodeRowTest, NonAsciiValuesCrossUnchanged)
{
    // Single-byte text of the files: "Caf\xe9 \x80" in Windows-1252.
    CCodi& code = makeCode(CCodi::TypeString, "5", "Descripci\xf3n", "Caf\xe9 \x80");
    CPanelCodi* row = makeRow(&code);
    EXPECT_TRUE(row->getTextControl()->GetValue().StartsWith(wxString::FromUTF8("Caf\xc3\xa9 \xe2\x82\xac")));
    EXPECT_EQ(row->getLabel()->GetLabel(), wxString::FromUTF8(" 5 - Descripci\xc3\xb3n"));
    // The four characters become the four bytes d1, 75, 20 and 80. Only that much is compared,
    // because the stored string may be longer than the text typed.
    row->getTextControl()->ChangeValue(wxString::FromUTF8("\xc3\x91u \xe2\x82\xac"));
    row->readValues();
    EXPECT_EQ(code.getValue().substr(0, 4), "\xd1u \x80");
}

// Leaving a field needs real keyboard focus and a neighbour to move to, which the bare frame of
// the other fixture lacks.
class CodeRowInWindowTest : public FrameTest {};

// A text the code cannot take is refused as the installer leaves the field,
// not first at Send: the box names the code, the field shows the stored value
// again, and nothing is left for the next commit to refuse.
TEST_F(CodeRowInWindowTest, LeavingAFieldRefusesTextOutsideWindows1252AndNamesTheCode)
{
    start();
    newInstallation("KX100", "2");
    select("System");
    CPanelCodi* name = row("Installer name");
    ASSERT_NE(name, nullptr);
    wxTextCtrl* field = name->getTextControl();
    const std::string stored = shown("Installer name");
    field->SetFocus();
    flushEvents();
    // Key presses go to whatever holds the focus, so typing must not start before this field has
    // it.
    ASSERT_TRUE(GtkInput::hasKeyboard(field));
    // With the old text selected, the first key replaces it instead of adding to it.
    field->SelectAll();
    GtkInput::typeKeys(frame, "Shop ");
    // A character no Windows-1252 byte holds, as a keyboard of its script
    // delivers it.
    GtkInput::pressKey(frame, GtkInput::UnicodeKey | 0x65E5);
    flushEvents();
    ASSERT_EQ(field->GetValue(), wxString::FromUTF8("Shop \xe6\x97\xa5"));

    DialogScript dialogs;
    dialogs.press(wxID_OK);
    // Tab takes the focus away, and that alone raises the box; no commit has been asked for yet.
    GtkInput::pressKey(frame, GtkInput::KeyTab);
    flushEvents();
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Error");
    EXPECT_EQ(dialogs.seen()[0].shownMessage,
              wxString::FromUTF8("Installer name: I couldn't use this text, it has characters outside "
                                 "Windows-1252: \xe6\x97\xa5"));
    EXPECT_EQ(shown("Installer name"), stored);
    EXPECT_EQ(name->getCodi()->getValue(), stored);
    EXPECT_TRUE(GtkInput::hasKeyboard(row("GPRS access point")->getTextControl())) << "the focus stays where Tab took it";

    // Text the code takes is left without a word, and committed as typed.
    field->SetFocus();
    flushEvents();
    field->SelectAll();
    GtkInput::typeKeys(frame, "Shop");
    DialogScript quiet;
    GtkInput::pressKey(frame, GtkInput::KeyTab);
    flushEvents();
    // The script without presses covers both the Tab and this commit of the whole panel, so a box
    // at either step would be recorded.
    EXPECT_TRUE(frame->getPanelEdit()->readAll());
    EXPECT_TRUE(quiet.seen().empty());
    // Four letters were typed but five characters are compared: the stored string goes on with a
    // space after "Shop".
    EXPECT_EQ(name->getCodi()->getValue().substr(0, 5), "Shop ");
}

} // namespace
