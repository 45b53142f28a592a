// The installation data form: what it shows of the record, what the commit
// pass writes back (every field, as typed), and the order of its controls.

#include "tests/gui/GuiHarness.h"

#include "panels/toolkit/Text1252.h"
#include "document/CDades.h"
#include "panels/programming/CPanelDades.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace {

using Field = CPanelDades::Field;

// Checks the form that edits the installation data by setting its controls and comparing them with
// the record behind it. The fixture fills one record, makeForm builds a form on it, and each test
// then moves data one way or both: showValues from record to controls, readValues from controls to
// record. Refused fields raise an error box, answered by a DialogScript set up before the commit,
// and fall back to the record's value while the others are still written. Further tests cover the
// order and layout of the controls and a form without a record.
class DataFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new wxFrame(nullptr, wxID_ANY, "data");
        // Each text and number differs from the others, and the two flags are opposite, so a form
        // that mixes up two fields, such as ports 10001 and 10002, is caught.
        record.setNomInstal("Shop");
        record.setNomClient("A. Client");
        record.setDireccio("1 High Street");
        record.setTelefon("555 0100");
        record.setEmail("client@example.com");
        record.setTelfConexio("5550101");
        record.setTelfConexioCSD("5550102");
        record.setIpDest("10.0.0.1");
        record.setIpPort(10001);
        record.setIpGprsDest("gprs.example");
        record.setIpGprsPort(10002);
        record.setIpCraLnkDest("cra.example");
        record.setIpCraLnkPort(10003);
        record.setTipusConexio(4);
        record.setBaudrate(9600);
        record.setCallback(true);
        record.setEspecial(false);
    }
    void TearDown() override
    {
        // The frame takes the forms with it, and running the events lets its deferred deletion
        // happen while the record still exists.
        window->Destroy();
        flushEvents();
    }

    // The form belongs to the frame and works on the record passed in, not on a copy. setDades
    // both creates the controls and fills them, so the record should hold its values before this
    // call. Null is allowed and gives an empty form.
    CPanelDades* makeForm(CDades* dades)
    {
        auto* form = new CPanelDades(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                     "scrolledWindow");
        form->setDades(dades);
        return form;
    }
    static std::string shown(CPanelDades* form, Field field) { return toStd(form->getField(field)->GetValue()); }
    // The text is taken as Windows-1252 bytes, as the record holds it. Characters outside that set
    // cannot be written this way and need typeText.
    static void type(CPanelDades* form, Field field, const std::string& text)
    {
        typeText(form, field, toWx(text));
    }
    // WriteText inserts at the cursor, so the old text is cleared first. Unlike ChangeValue, it
    // goes through a field's length limit as typing does.
    static void typeText(CPanelDades* form, Field field, const wxString& text)
    {
        wxTextCtrl* control = form->getField(field);
        control->Clear();
        control->WriteText(text);
    }

    wxFrame* window = nullptr;
    CDades record;
};

TEST_F(DataFormTest, BuildShowsEveryFieldOfTheRecord)
{
    CPanelDades* form = makeForm(&record);
    EXPECT_EQ(form->getDades(), &record);
    const std::pair<Field, std::string> expected[] = {
        {CPanelDades::FieldNomInstal, "Shop"},
        {CPanelDades::FieldNomClient, "A. Client"},
        {CPanelDades::FieldDireccio, "1 High Street"},
        {CPanelDades::FieldTelefon, "555 0100"},
        {CPanelDades::FieldEmail, "client@example.com"},
        {CPanelDades::FieldBaudrate, "9600"},
        {CPanelDades::FieldTelfConexio, "5550101"},
        {CPanelDades::FieldTelfConexioCSD, "5550102"},
        {CPanelDades::FieldIpDest, "10.0.0.1"},
        {CPanelDades::FieldIpPort, "10001"},
        {CPanelDades::FieldIpGprsDest, "gprs.example"},
        {CPanelDades::FieldIpGprsPort, "10002"},
        {CPanelDades::FieldIpCraLnkDest, "cra.example"},
        {CPanelDades::FieldIpCraLnkPort, "10003"},
    };
    for (const auto& [field, text] : expected) {
        EXPECT_EQ(shown(form, field), text) << toStd(form->getLabel(field)->GetLabel());
    }
    // Each choice begins with its type number. The seven choices are types 0 to 6, so the position
    // in the list equals the number stored in the record.
    EXPECT_EQ(toStd(form->getTypeCombo()->GetValue()), "4 - TCP/IP");
    EXPECT_TRUE(form->getCallbackCheck()->GetValue());
    EXPECT_FALSE(form->getEspecialCheck()->GetValue());
    EXPECT_EQ(form->getTypeCombo()->GetCount(), 7u);
    EXPECT_EQ(toStd(form->getTypeCombo()->GetString(6)), "6 - CRA LINK");
}

TEST_F(DataFormTest, RowsShowInTheirOrderWhileTheKeyboardKeepsTheOrderOfCreation)
{
    CPanelDades* form = makeForm(&record);

    // On screen: the labels top to bottom, then the two check boxes, each
    // text as it stands (the ampersand is no keyboard mnemonic).
    std::vector<std::string> onScreen;
    // A sizer item that is itself a sizer is a row with its label in first place; an item holding
    // a window directly is one of the check boxes. Anything put before the label in a row would
    // break this walk.
    for (wxSizerItem* item : form->GetSizer()->GetChildren()) {
        if (item->IsSizer()) {
            // The size_t cast picks the lookup by index; a plain 0 could also mean a null window
            // or sizer pointer.
            auto* label = dynamic_cast<wxStaticText*>(item->GetSizer()->GetItem(size_t(0))->GetWindow());
            ASSERT_NE(label, nullptr);
            onScreen.push_back(toStd(label->GetLabelText()));
        } else {
            onScreen.push_back(toStd(static_cast<wxControl*>(item->GetWindow())->GetLabelText()));
        }
    }
    // Fifteen labels and two check boxes. The trailing space in "IP host " belongs to the label,
    // so it must be kept here too.
    EXPECT_EQ(onScreen, (std::vector<std::string>{
                            "Installation name", "Client name", "Client address", "Client phone number",
                            "Client e-mail", "Select connection type", "Local BaudRate",
                            "PSTN download phone number", "Digital (CSD) download phone number", "IP host ",
                            "TCP Port", "IP host (GPRS)", "TCP Port (GPRS)", "IP host (CRA-LINK)",
                            "TCP Port (CRA-LINK)", "Connect using callback mode (for Modem & CSD types)",
                            "Connect using special call (for Modem type)"}));

    // The keyboard follows the order of the children: from the e-mail field
    // the next control that takes input is the PSTN number.
    std::vector<wxWindow*> inputs;
    // wxWidgets moves Tab through the children in the order they were created, whatever the sizer
    // shows. Static texts take no input and are left out.
    for (wxWindow* child : form->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child) == nullptr) {
            inputs.push_back(child);
        }
    }
    // On screen the connection type comes right after the e-mail; here it follows both phone
    // numbers. Creating the controls in screen order would change the path of the Tab key.
    const std::vector<wxWindow*> expected = {
        form->getField(CPanelDades::FieldNomInstal),    form->getField(CPanelDades::FieldNomClient),
        form->getField(CPanelDades::FieldDireccio),     form->getField(CPanelDades::FieldTelefon),
        form->getField(CPanelDades::FieldEmail),        form->getField(CPanelDades::FieldTelfConexio),
        form->getField(CPanelDades::FieldTelfConexioCSD), form->getTypeCombo(),
        form->getField(CPanelDades::FieldBaudrate),     form->getCallbackCheck(),
        form->getEspecialCheck(),                       form->getField(CPanelDades::FieldIpDest),
        form->getField(CPanelDades::FieldIpPort),       form->getField(CPanelDades::FieldIpGprsDest),
        form->getField(CPanelDades::FieldIpGprsPort),   form->getField(CPanelDades::FieldIpCraLnkDest),
        form->getField(CPanelDades::FieldIpCraLnkPort),
    };
    EXPECT_EQ(inputs, expected);
}

// On a page as narrow as the editing page's own default width every label
// still shows its whole text, and the fields keep one column of a usable
// width.
TEST_F(DataFormTest, NarrowPageKeepsEveryLabelWholeAndTheFieldsInOneColumn)
{
    CPanelDades* form = makeForm(&record);
    // The width is forced to 400 while the height stays at what the form asks for, so the width is
    // the one thing in short supply. Layout is called directly because the frame is never shown
    // and a size event should not be relied on.
    form->SetSize(0, 0, 400, form->GetBestSize().GetHeight());
    form->Layout();
    int labels = 0;
    for (wxWindow* child : form->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            // A label cut short is narrower than its own text, so the two widths are compared.
            EXPECT_GE(label->GetSize().GetWidth(), label->GetTextExtent(label->GetLabel()).GetWidth())
                << toStd(label->GetLabel());
            ++labels;
        }
    }
    // Fourteen text fields and the type list have one label each. The count also proves that the
    // loop met the labels at all.
    EXPECT_EQ(labels, 15);
    const int column = form->getField(CPanelDades::FieldNomInstal)->GetPosition().x;
    // Runs over the Field values as integers, which works as long as they stay consecutive and
    // FieldCount stays last.
    for (int field = CPanelDades::FieldNomInstal; field < CPanelDades::FieldCount; ++field) {
        wxTextCtrl* control = form->getField(static_cast<Field>(field));
        EXPECT_EQ(control->GetPosition().x, column) << field;
        EXPECT_GE(control->GetSize().GetWidth(), 100) << field;
    }
    EXPECT_EQ(form->getTypeCombo()->GetPosition().x, column);
}

TEST_F(DataFormTest, CommitWritesTextsAsTypedAndNumbersAsTheyRead)
{
    CPanelDades* form = makeForm(&record);
    // Spaces at both ends are part of the text and must survive; the commit trims nothing. An
    // empty text is valid too and empties the stored host.
    type(form, CPanelDades::FieldNomInstal, "  Shop 2 ");
    type(form, CPanelDades::FieldIpDest, "");
    type(form, CPanelDades::FieldTelfConexioCSD, "\xe9t\xe9");   // Windows-1252 bytes survive

    // The getter is kept as a member pointer, so one loop can check different numbers of the
    // record. An empty field reads as 0, a leading space is ignored, and 65535 is the highest port
    // taken.
    struct Case {
        Field field;
        std::string typed;
        int (CDades::*read)() const;
        int stored;
    } numbers[] = {
        {CPanelDades::FieldBaudrate, "", &CDades::getBaudrate, 0},
        {CPanelDades::FieldIpPort, "", &CDades::getIpPort, 0},
        {CPanelDades::FieldIpGprsPort, " 8080", &CDades::getIpGprsPort, 8080},
        {CPanelDades::FieldIpCraLnkPort, "65535", &CDades::getIpCraLnkPort, 65535},
    };
    // All fields are typed first and then committed by a single readValues, which walks the whole
    // form.
    for (const Case& c : numbers) {
        type(form, c.field, c.typed);
    }
    ASSERT_TRUE(form->readValues());
    EXPECT_EQ(record.getNomInstal(), "  Shop 2 ");
    EXPECT_EQ(record.getIpDest(), "");
    EXPECT_EQ(record.getTelfConexioCSD(), "\xe9t\xe9");
    for (const Case& c : numbers) {
        EXPECT_EQ((record.*c.read)(), c.stored) << "typed '" << c.typed << "'";
    }
    // The redraw shows the numbers as the record now holds them.
    ASSERT_TRUE(form->showValues());
    // The field was left empty and the record now holds 0, so the redraw shows "0"; likewise "
    // 8080" comes back without its space.
    EXPECT_EQ(shown(form, CPanelDades::FieldBaudrate), "0");
    EXPECT_EQ(shown(form, CPanelDades::FieldIpGprsPort), "8080");
}

// A number the link could never use is refused, not turned into another one:
// the record keeps its number and the field shows it again.
TEST_F(DataFormTest, NumberFieldsRefuseTextThatIsNoNumberTheyTake)
{
    CPanelDades* form = makeForm(&record);
    // The cases stand in the order in which the commit meets the fields, because the list of
    // messages is compared in order. A number followed by other text is refused whole, so "81 and
    // more" does not become 81, and 65536 is one above the highest port.
    struct Case {
        Field field;
        std::string typed;
        std::string label;
        int (CDades::*read)() const;
        int stored;
        std::string accepted;
    } cases[] = {
        {CPanelDades::FieldBaudrate, "abc", "Local BaudRate", &CDades::getBaudrate, 9600, "a number from 0 to 115200"},
        {CPanelDades::FieldIpPort, "abc", "TCP Port", &CDades::getIpPort, 10001, "a port number from 0 to 65535"},
        {CPanelDades::FieldIpGprsPort, "81 and more", "TCP Port (GPRS)", &CDades::getIpGprsPort, 10002,
         "a port number from 0 to 65535"},
        {CPanelDades::FieldIpCraLnkPort, "65536", "TCP Port (CRA-LINK)", &CDades::getIpCraLnkPort, 10003,
         "a port number from 0 to 65535"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        type(form, c.field, c.typed);
        expected.push_back("Value " + c.typed + " of " + c.label + " is not valid: " + c.accepted);
    }
    // A valid change next to the four bad ones shows that a refusal does not stop the pass.
    type(form, CPanelDades::FieldNomClient, "B. Client");
    DialogScript dialogs;
    // One press for each refused field: the boxes come one after another within the same commit.
    dialogs.press(wxID_OK).press(wxID_OK).press(wxID_OK).press(wxID_OK);
    form->readValues();
    EXPECT_EQ(dialogs.messages(), expected);
    for (const Case& c : cases) {
        EXPECT_EQ((record.*c.read)(), c.stored) << c.typed;
        // The field shows the old number again without a call to showValues; the commit itself
        // puts it back.
        EXPECT_EQ(shown(form, c.field), std::to_string(c.stored)) << c.typed;
    }
    // The rest of the form is still taken.
    EXPECT_EQ(record.getNomClient(), "B. Client");
}

// A name with a character the installation file has no byte for is refused
// by name; the record keeps its text, and the rest of the form is taken.
TEST_F(DataFormTest, TextFieldsRefuseCharactersOutsideWindows1252)
{
    CPanelDades* form = makeForm(&record);
    // Only the character without a byte is named in the message, not the x after it or the letters
    // before it.
    typeText(form, CPanelDades::FieldNomInstal, wxString::FromUTF8("Shop \xe6\x97\xa5x"));
    typeText(form, CPanelDades::FieldIpGprsDest, wxString::FromUTF8("\xe2\x84\x96.example"));
    // The n with tilde lies outside ASCII but has the Windows-1252 byte f1, so this name is
    // accepted and stored as that single byte.
    typeText(form, CPanelDades::FieldNomClient, wxString::FromUTF8("B. Ni\xc3\xb1o"));
    DialogScript dialogs;
    dialogs.press(wxID_OK).press(wxID_OK);
    // False means that at least one field was refused, not that nothing was written: the client
    // name below is stored all the same.
    EXPECT_FALSE(form->readValues());
    ASSERT_EQ(dialogs.seen().size(), 2u);
    const wxString refusal = "I couldn't use this text, it has characters outside Windows-1252: ";
    EXPECT_EQ(dialogs.seen()[0].shownMessage, "Installation name: " + refusal + wxString::FromUTF8("\xe6\x97\xa5"));
    EXPECT_EQ(dialogs.seen()[1].shownMessage, "IP host (GPRS): " + refusal + wxString::FromUTF8("\xe2\x84\x96"));
    EXPECT_EQ(record.getNomInstal(), "Shop");
    EXPECT_EQ(shown(form, CPanelDades::FieldNomInstal), "Shop");
    EXPECT_EQ(record.getIpGprsDest(), "gprs.example");
    EXPECT_EQ(shown(form, CPanelDades::FieldIpGprsDest), "gprs.example");
    EXPECT_EQ(record.getNomClient(), "B. Ni\xf1o");
}

TEST_F(DataFormTest, UntouchedFormWritesTheSameRecordBack)
{
    CPanelDades* form = makeForm(&record);
    CDades before = record;
    // The record is emptied behind the form's back, without a redraw. Whatever it holds after the
    // commit must have come from the controls, so a field that the commit forgets cannot pass by
    // still having its old value.
    record.reset();
    ASSERT_TRUE(form->readValues());
    EXPECT_EQ(record.getNomInstal(), before.getNomInstal());
    EXPECT_EQ(record.getNomClient(), before.getNomClient());
    EXPECT_EQ(record.getDireccio(), before.getDireccio());
    EXPECT_EQ(record.getTelefon(), before.getTelefon());
    EXPECT_EQ(record.getEmail(), before.getEmail());
    EXPECT_EQ(record.getTelfConexio(), before.getTelfConexio());
    EXPECT_EQ(record.getTelfConexioCSD(), before.getTelfConexioCSD());
    EXPECT_EQ(record.getIpDest(), before.getIpDest());
    EXPECT_EQ(record.getIpPort(), before.getIpPort());
    EXPECT_EQ(record.getIpGprsDest(), before.getIpGprsDest());
    EXPECT_EQ(record.getIpGprsPort(), before.getIpGprsPort());
    EXPECT_EQ(record.getIpCraLnkDest(), before.getIpCraLnkDest());
    EXPECT_EQ(record.getIpCraLnkPort(), before.getIpCraLnkPort());
    EXPECT_EQ(record.getTipusConexio(), before.getTipusConexio());
    EXPECT_EQ(record.getBaudrate(), before.getBaudrate());
    EXPECT_EQ(record.getCallback(), before.getCallback());
    EXPECT_EQ(record.getEspecial(), before.getEspecial());
}

TEST_F(DataFormTest, ConnectionTypeAndFlagsTravelBothWays)
{
    CPanelDades* form = makeForm(&record);
    for (int type = 0; type <= 6; ++type) {
        // The list position is the type number, so selecting entry 3 must store 3. SetSelection
        // sends no event, which leaves it to readValues to pick up the choice.
        form->getTypeCombo()->SetSelection(type);
        ASSERT_TRUE(form->readValues());
        EXPECT_EQ(record.getTipusConexio(), type);
    }
    // Both flags are turned to the opposite of what the fixture set, so a commit that skips one of
    // them is noticed.
    form->getCallbackCheck()->SetValue(false);
    form->getEspecialCheck()->SetValue(true);
    ASSERT_TRUE(form->readValues());
    EXPECT_FALSE(record.getCallback());
    EXPECT_TRUE(record.getEspecial());

    // Now the other way: the record changes and showValues must replace type 6, left selected by
    // the loop, with type 2.
    record.setTipusConexio(2);
    record.setCallback(true);
    ASSERT_TRUE(form->showValues());
    EXPECT_EQ(toStd(form->getTypeCombo()->GetValue()), "2 - Modem");
    EXPECT_TRUE(form->getCallbackCheck()->GetValue());
}

TEST_F(DataFormTest, TypeWithoutALabelShowsNoChoiceAndIsKept)
{
    // An installation file may carry any number here.
    for (int type : {9, -1}) {
        record.setTipusConexio(type);
        CPanelDades* form = makeForm(&record);
        EXPECT_EQ(form->getTypeCombo()->GetSelection(), wxNOT_FOUND);
        // With nothing selected the commit must leave the stored type alone. Writing the selection
        // as it stands would turn 9 into -1, the value of wxNOT_FOUND.
        ASSERT_TRUE(form->readValues());
        EXPECT_EQ(record.getTipusConexio(), type);
        // A child window is deleted at once, so the next round starts without the old form in the
        // frame.
        form->Destroy();
    }
}

TEST_F(DataFormTest, WithoutARecordNothingIsBuiltShownOrWritten)
{
    CPanelDades* form = makeForm(nullptr);
    // getField answers null when no controls exist, so code that may meet a form without a record
    // has to check it first.
    EXPECT_EQ(form->getField(CPanelDades::FieldNomInstal), nullptr);
    EXPECT_TRUE(form->GetChildren().empty());
    EXPECT_FALSE(form->showValues());
    EXPECT_FALSE(form->readValues());
    EXPECT_EQ(form->GetSize(), CPanelDades::DefaultSize);

    // Given a position but no size, the constructor keeps the position and takes the default size.
    // setDades is not called here, so the size comes from construction alone.
    auto* placed = new CPanelDades(window, wxID_ANY, wxPoint(5, 7));
    EXPECT_EQ(placed->GetPosition(), wxPoint(5, 7));
    EXPECT_EQ(placed->GetSize(), CPanelDades::DefaultSize);
}

} // namespace
