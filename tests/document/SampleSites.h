/*
 * Builds installations in memory with known values, for tests that write them out or compare them.
 * Both builders load their models by id through the working directory, so a WorkingFolder on a
 * folder with those models must be alive when they run. They use ASSERT macros, which leave only
 * the builder itself: after a failure the calling test goes on with a partly filled site. Values
 * are set through pointers and references into the site, which owns its components, events and map
 * elements.
 */
#pragma once
// Installations the document tests build, and the folder their model
// definitions are read from.

#include "document/CInstalacio.h"
#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CEvent.h"
#include "model/CEvents.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CGrafic.h"
#include "model/CMapElement.h"
#include "model/CModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// Model definitions are read from models/ under the working directory: the
// tests run inside the folder that holds the models they use.
class WorkingFolder {
public:
    // The old folder is saved in the initializer list, before the body changes it. The working
    // directory belongs to the whole process, so nested objects must end in reverse order of
    // creation. If the folder does not exist, current_path throws and nothing has changed.
    explicit WorkingFolder(const std::string& folder) : saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(saved); }
    // A copy would restore the folder a second time, at a moment nobody expects.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    // An absolute path, so going back works from wherever the test has moved to.
    std::filesystem::path saved;
};

// KESTRIN_FIXTURES must be defined by the build as a string. The result is built once and lives
// until the program ends, so callers may keep the reference.
inline const std::string& documentFixtures()
{
    static const std::string folder = std::string(KESTRIN_FIXTURES) + "/document";
    return folder;
}

// Works like documentFixtures, but KESTRIN_DATA is used as it stands, with no subfolder added.
inline const std::string& dataFolder()
{
    static const std::string folder = KESTRIN_DATA;
    return folder;
}

// The raw pointer is taken before the move, because the unique_ptr is empty afterwards. The
// component's list owns the event; callers use the pointer to fill it in and must not delete it.
inline CEvent* addEvent(CModel& component)
{
    auto event = std::make_unique<CEvent>();
    CEvent* raw = event.get();
    component.getEvents().addEvent(std::move(event));
    return raw;
}

// The small panel of tests/fixtures/document/models with one value of every
// section set; tiny.qvi is this installation written out.
inline void buildTinySite(CInstalacio& site)
{
    // A failure here returns before the lookups below, which depend on the loaded model.
    ASSERT_TRUE(site.setMainComponent("0", "TINY", "1", "0"));
    CDades& dades = site.getDades();
    dades.setNomInstal("Shop <north> & co");
    dades.setNomClient("Caf\xe9 \"Sol\"");
    dades.setDireccio("Main St 1");
    dades.setTelefon("555");
    dades.setEmail("a@b.c");
    dades.setTelfConexio("938");
    dades.setTipusConexio(2);
    dades.setCallback(true);
    dades.setIpDest("10.0.0.2");
    dades.setIpPort(3000);
    dades.setIpCraLnkDest("cra.example");
    dades.setIpCraLnkPort(9000);

    CModel& panel = site.getMainComponent();
    // The results of these lookups are used without a check, so the TINY model has to define each
    // code, group and file named here. Renaming one in the model means changing it here too.
    panel.findCode("000")->setValue("4321");
    panel.findCode("nom")->setValue("A<B & \"C\" \xe9");
    panel.findCode("")->setValue("9");
    CFlashGrup* table = panel.findFlashGroup("taula");
    // The first index picks the entry and the second the column within it, so both values land in
    // entry 0.
    table->setColumnValue(0, 0, "5");
    table->setColumnValue(0, 1, "1234");
    panel.findFlashGroup("fitxers")->findFile("pagina")->setFileName("/home/i/p<1>.htm");

    CEstat& state = panel.getState();
    state.setZoneDetected(1);
    state.setZoneAlarm(3);
    state.setAreaState(5);
    state.setPanelStatus(0x80);
    state.setEventPointer(12);
    state.getGrafic().setMapFile(0, "/maps/ground & floor.gif");
    // Map 1 gets no file, which leaves a gap between two maps that have one.
    state.getGrafic().setMapFile(2, "x.gif");
    auto element = std::make_unique<CMapElement>();
    element->setMapNumber(0);
    element->setType(4);
    element->setPosition(10, 20);
    element->setZone(2);
    element->setArea(1);
    // The element is filled in before this line, since the move leaves the local pointer empty.
    state.getGrafic().addElement(std::move(element));

    panel.getEvents().setReadPointer(3);
    // The two events complement each other: zone is set only in the first, and account, line and
    // number only in the second. Each of these fields thus occurs once with a value and once
    // untouched.
    CEvent* alarm = addEvent(panel);
    alarm->setContactId("1130");
    alarm->setTime("10:11:12");
    alarm->setDate("01/02/26");
    alarm->setZone(2);
    alarm->setArea(1);
    CEvent* arming = addEvent(panel);
    arming->setContactId("3401");
    arming->setTime("23:59:00");
    arming->setDate("31/12/25");
    arming->setArea(1);
    arming->setAccount("4321");
    arming->setLine(2);
    arming->setNumber(5);
}

// The two sample models together, with every section of the file filled and
// values that hold markup characters, quotes and accented letters.
inline void buildFullSite(CInstalacio& site)
{
    ASSERT_TRUE(site.setMainComponent("0", "KX100", "2", "1"));
    ASSERT_EQ(0, site.addComponent("10", "KXE8", "1"));
    // Both calls name the component "10"; this one gives it the bus address "1A", separate from
    // that name.
    ASSERT_TRUE(site.setComponentBusDir("10", "1A"));
    CDades& dades = site.getDades();
    dades.setNomInstal("R&D <lab>");
    dades.setNomClient("Fran\xe7ois \"Fran\" O'Neil");
    // The letter a after \xe7 is written as \x61 because a is itself a hex digit: "\xe7a" would be
    // read as one escape too large for a char. The value also holds a CR LF pair, so it spans two
    // lines.
    dades.setDireccio("Pla\xe7\x61 Major & 3 > 2\r\nBarcelona");
    dades.setEmail("x<y>@z");
    dades.setTelfConexioCSD("+34 600");
    dades.setIpGprsDest("gprs&co");
    dades.setIpGprsPort(-1);
    dades.setEspecial(true);
    dades.setBaudrate(0);
    dades.setTipusConexio(6);

    // Main panel and expander get the same treatment, so their sections differ only where their
    // models do.
    for (CModel* component : {&site.getMainComponent(), site.getComponent(0)}) {
        for (int i = 0; i < component->getCodeCount(); ++i) {
            CCodi* code = component->getCode(i);
            // Only codes of type 7 take this free text. The index makes each value distinct: code
            // 4 gets <4> & "q" é, so values swapped between codes would show.
            if (code->getType() == 7)
                code->setValue("<" + std::to_string(i) + "> & \"q\" \xe9");
        }
        CEstat& state = component->getState();
        state.setZoneDetected(0);
        // Zones count from zero, so with 8 zones this is zone 7; together with zone 0 above, both
        // ends of the range are marked.
        state.setZoneBypassed(state.getZoneCount() - 1);
        state.setZoneFailure(2);
        state.setAreaState(0xFF);
        state.setEventPointer(77);
        component->setDescr("Panel & <main>");
    }

    CModel& panel = site.getMainComponent();
    CFlashGrup* agenda = panel.findFlashGroup("agenda");
    // Stops here if the model lacks the group, before the pointer is used.
    ASSERT_NE(nullptr, agenda);
    agenda->setColumnValue(0, 0, "Ann & <Bob>");
    agenda->setColumnValue(0, 1, "938001122");
    // Entry 31 is filled while 1 to 30 are left alone, so its position has to survive a run of
    // untouched entries.
    agenda->setColumnValue(31, 0, "\xc0ngel");
    CFlashGrup* web = panel.findFlashGroup("web");
    ASSERT_NE(nullptr, web);
    web->findFile("rom")->setFileName("/srv/web \"v2\" & <test>.rom");
    web->findFile("logo")->setFileName("C:\\logo\xe9.gif");

    CGrafic& grafic = panel.getState().getGrafic();
    for (int m = 0; m < 4; ++m)
        grafic.setMapFile(m, "/maps/floor " + std::to_string(m) + " <&>.gif");
    // One element for each kind from 1 to 9, spread over the four maps by kind % 4. Kind 5 goes to
    // map 1 at (50, 35) with zone 5 and area 1 + 5 % 2 = 2.
    for (int kind = 1; kind <= 9; ++kind) {
        auto element = std::make_unique<CMapElement>();
        element->setMapNumber(kind % 4);
        element->setType(kind);
        element->setPosition(kind * 10, kind * 7);
        // Kinds 1 to 6 carry a zone and an area, 8 an output and 9 a relay; 7 is left with only
        // its map, type and position.
        if (kind <= 6) {
            element->setZone(kind);
            element->setArea(1 + kind % 2);
        } else if (kind == 8) {
            element->setOutput(2);
        } else if (kind == 9) {
            element->setRelay(1);
        }
        grafic.addElement(std::move(element));
    }

    // One event of every record layout, and one rebuilt as the file does.
    CEvents& events = panel.getEvents();
    events.setReadPointer(5);
    // These events are filled by the decoders rather than by setters. The sizeof arguments give
    // the record lengths because the names are still arrays here; passed through a pointer they
    // would not.
    const uint8_t compact[] = {0x02, 0x03, 0x0A, 0x0B, 0x0C, 0x11, 0x21, 0x1A};
    ASSERT_TRUE(addEvent(panel)->decodeMemoryRecord(compact, sizeof compact));
    const uint8_t contactId[] = {0x12, 0x34, 0x18, 0x11, 0x30, 0x01, 0x00, 0x30};
    ASSERT_TRUE(addEvent(panel)->decodeContactId(contactId, sizeof contactId, false));
    // The longer layout has 15 bytes against the 8 above, and the last argument of decodeContactId
    // changes to true with it.
    const uint8_t extended[] = {0x43, 0x21, 0x18, 0x14, 0x01, 0x02, 0x01, 0x20,
                                0x25, 0x0C, 0x03, 0x1A, 0x0D, 0x1E, 0x2F};
    ASSERT_TRUE(addEvent(panel)->decodeContactId(extended, sizeof extended, true));
    const uint8_t phoneCall[] = {0x00, 0x09, 0x93, 0x80, 0x01, 0x12, 0x2F, 0xFF,
                                 0x31, 0x0C, 0x03, 0x1A, 0x0D, 0x1E, 0x2F};
    CEvent* call = addEvent(panel);
    ASSERT_TRUE(call->decodePhoneCall(phoneCall, sizeof phoneCall, true));
    // Confirms that the event counts as a phone call before an account is added to it.
    ASSERT_TRUE(call->isPhoneCall());
    call->setAccount("1234");
    CEvent* rebuilt = addEvent(panel);
    rebuilt->setContactId("1570");
    rebuilt->setTime("01:02:03");
    rebuilt->setDate("04/05/26");
    rebuilt->setZone(9);
    rebuilt->setArea(2);
    rebuilt->setAccount("9 & <9>");
    rebuilt->setLine(3);

    CModel& expander = *site.getComponent(0);
    // No event is added to the expander, so it has a read pointer set beside a list this function
    // leaves alone.
    expander.getEvents().setReadPointer(1);
}
