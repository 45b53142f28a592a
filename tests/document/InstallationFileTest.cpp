/*
 * Checks the installation file from both ends: an installation is written as XML text or saved to
 * disk, and text is loaded into an installation whose getters are then compared. Many tests
 * assemble their text from TinyStart, Busdir and TinyEnd and pass it to openText(), which writes a
 * temporary file and calls load(). Models are looked up relative to the current folder, so a
 * WorkingFolder has to be in place before a component can be built. For refusals the tests compare
 * the exact error text and also what is left in the installation.
 */
#include "document/InstallationFile.h"

#include "document/CInstalacio.h"
#include "tests/document/SampleSites.h"
#include "model/XmlParser.h"
#include "platform/ILogSink.h"
#include "tests/document/TempDir.h"
#include "tests/platform/AccentedNames.h"
#include "tests/platform/Fifo.h"
#include "tests/platform/HugeFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

TEST(InstallationFile, WritesEveryElementInItsPlace)
{
    WorkingFolder folder(documentFixtures());
    CInstalacio site;
    buildTinySite(site);
    std::string text;
    EXPECT_TRUE(InstallationFile::installationToXml(site, text));
    // The whole text is compared with the fixture, so tabs, the order of elements and escapes all
    // count. The next test reads the same fixture, which ties writer and reader to one layout.
    EXPECT_EQ(TempDir::read(documentFixtures() + "/tiny.qvi"), text);
}

TEST(InstallationFile, ReadsBackTheFileItWrote)
{
    WorkingFolder folder(documentFixtures());
    CInstalacio site;
    std::string error;
    // The bare name is found because WorkingFolder has made the fixtures folder current.
    ASSERT_TRUE(InstallationFile::load(site, "tiny.qvi", nullptr, error)) << error;

    EXPECT_EQ("Shop <north> & co", site.getDades().getNomInstal());
    EXPECT_EQ("Caf\xe9 \"Sol\"", site.getDades().getNomClient());
    EXPECT_TRUE(site.getDades().getCallback());
    EXPECT_EQ(9000, site.getDades().getIpCraLnkPort());
    CModel& panel = site.getMainComponent();
    EXPECT_EQ("0", panel.getComponentId());
    EXPECT_EQ("4321", panel.findCode("000")->getValue());
    // The name comes back as 16 characters: 11 of text, with the accented letter as one
    // Windows-1252 byte, and five trailing spaces.
    EXPECT_EQ("A<B & \"C\" \xe9     ", panel.findCode("nom")->getValue());
    // An empty string is a code id like the others in this model, so the lookup must not treat it
    // as "no id".
    EXPECT_EQ("9", panel.findCode("")->getValue());
    EXPECT_EQ("005", panel.findFlashGroup("taula")->getColumnText(0, 0));
    EXPECT_EQ("1234", panel.findFlashGroup("taula")->getColumnText(0, 1));
    EXPECT_EQ("/home/i/p<1>.htm", panel.findFlashGroup("fitxers")->findFile("pagina")->getFileName());
    CEstat& state = panel.getState();
    EXPECT_TRUE(state.isZoneDetected(1));
    EXPECT_FALSE(state.isZoneDetected(0));
    EXPECT_TRUE(state.isZoneAlarm(3));
    EXPECT_EQ(5, state.getAreaState());
    EXPECT_EQ(0x80, state.getPanelStatus());
    EXPECT_EQ(12, state.getEventPointer());
    EXPECT_EQ("/maps/ground & floor.gif", state.getGrafic().getMapFile(0));
    ASSERT_EQ(1, state.getGrafic().getElementCount());
    const CMapElement* element = state.getGrafic().getElement(0);
    EXPECT_EQ(4, element->getType());
    EXPECT_EQ(20, element->getPosY());
    EXPECT_EQ(-1, element->getOutput());
    CEvents& events = panel.getEvents();
    EXPECT_EQ(3, events.getReadPointer());
    ASSERT_EQ(2, events.getCount());
    EXPECT_EQ("1130", events.getEvent(0)->getContactId());
    EXPECT_EQ(0, events.getEvent(1)->getRecordFormat());
    EXPECT_EQ("4321", events.getEvent(1)->getAccount());
    EXPECT_EQ(5, events.getEvent(1)->getNumber());

    // The reader marks what it filled; the caller clears the flags after opening.
    EXPECT_TRUE(site.isModified());
    // load() does not record where it read from; a caller that wants save() to write to the same
    // file has to call setPath() itself.
    EXPECT_EQ("", site.getPath());

    std::string again;
    InstallationFile::installationToXml(site, again);
    EXPECT_EQ(TempDir::read("tiny.qvi"), again);
}

// Write, read, write: the same bytes, for both sample models with every
// section, every event layout and values that need escaping.
TEST(InstallationFile, ASavedSiteReopensToTheSameFile)
{
    WorkingFolder folder(dataFolder());
    TempDir dir;
    CInstalacio site;
    buildFullSite(site);
    site.setPath(dir.path("site.qvi"));
    std::string error;
    ASSERT_TRUE(InstallationFile::save(site, error)) << error;
    // A successful save clears the modified flag; the failed saves tested further down leave it
    // set.
    EXPECT_FALSE(site.isModified());
    const std::string first = TempDir::read(site.getPath());

    CInstalacio reopened;
    ASSERT_TRUE(InstallationFile::load(reopened, site.getPath(), nullptr, error)) << error;
    std::string second;
    // Written from the reopened copy, not from the original, so a value lost in reading shows up
    // as a difference between the two texts.
    InstallationFile::installationToXml(reopened, second);
    EXPECT_EQ(first, second);

    EXPECT_EQ("Fran\xe7ois \"Fran\" O'Neil", reopened.getDades().getNomClient());
    // The letter after \xe7 is spelled \x61 because a plain 'a' would be taken as one more digit
    // of the hex escape.
    EXPECT_EQ("Pla\xe7\x61 Major & 3 > 2\r\nBarcelona", reopened.getDades().getDireccio());
    // A negative port is kept as it is, so the reader has to accept a minus sign.
    EXPECT_EQ(-1, reopened.getDades().getIpGprsPort());
    ASSERT_EQ(1, reopened.getComponentCount());
    EXPECT_EQ("1A", reopened.getComponent(0)->getBusDir());
    EXPECT_EQ("Panel & <main>", reopened.getComponent(0)->getDescr());
    CModel& panel = reopened.getMainComponent();
    // Compares only the 11 characters of the name and leaves open what the cell holds after them.
    EXPECT_EQ("Ann & <Bob>", panel.findFlashGroup("agenda")->getColumnText(0, 0).substr(0, 11));
    EXPECT_EQ("/srv/web \"v2\" & <test>.rom", panel.findFlashGroup("web")->findFile("rom")->getFileName());
    EXPECT_EQ(9, panel.getState().getGrafic().getElementCount());
    CEvents& events = panel.getEvents();
    ASSERT_EQ(5, events.getCount());
    EXPECT_TRUE(events.getEvent(3)->isPhoneCall());
    EXPECT_EQ(site.getMainComponent().getEvents().getEvent(3)->getPhoneCallText(),
              events.getEvent(3)->getPhoneCallText());
    // Stored events keep the subscriber, line and number they came with.
    for (int i = 0; i < 5; ++i) {
        const CEvent* before = site.getMainComponent().getEvents().getEvent(i);
        const CEvent* after = events.getEvent(i);
        EXPECT_EQ(before->getAccount(), after->getAccount()) << i;
        EXPECT_EQ(before->getLine(), after->getLine()) << i;
        EXPECT_EQ(before->getNumber(), after->getNumber()) << i;
        EXPECT_EQ(before->getTime(), after->getTime()) << i;
        EXPECT_EQ(before->getContactId(), after->getContactId()) << i;
    }
}

namespace {

// The start of a file with the tiny panel; tests append the rest.
const std::string TinyStart = "<instalacio>\n\t<component id=\"0\" model=\"TINY\" versio=\"1\">\n";
const std::string Busdir = "\t\t<busdir>1</busdir>\n";
// Closes the component as well as the installation, so a text ending with it needs one component
// still open.
const std::string TinyEnd = "\t</component>\n</instalacio>\n";

// Keeps the result of load() and its error text together, so that a test can check both after a
// single call.
struct Opened {
    bool ok;
    std::string error;
};

// Writes the text to a file of its own temporary folder and loads that, so the tests go through
// the real file reading and not just the parser. The installation belongs to the caller and is not
// cleared here. A trace is optional; without one load() gets a null pointer.
Opened openText(CInstalacio& site, const std::string& text, ILogSink* trace = nullptr)
{
    TempDir dir;
    TempDir::write(dir.path("site.qvi"), text);
    Opened result;
    result.ok = InstallationFile::load(site, dir.path("site.qvi"), trace, result.error);
    return result;
}

// Collects the trace in memory. All three methods work on the one string, so a test reads in it
// exactly what was appended, less anything cut from the front.
class StringSink : public ILogSink {
public:
    void append(const std::string& t) override { text += t; }
    size_t length() const override { return text.size(); }
    void removeFront(size_t count) override { text.erase(0, count); }
    std::string text;
};

} // namespace

TEST(InstallationFile, ClientFlagsAreYesOnlyInLowerCase)
{
    CInstalacio site;
    ASSERT_TRUE(openText(site, "<instalacio>\n\t<dades>\n\t\t<callback>YES</callback>\n"
                               "\t\t<especial>yes</especial>\n\t\t<baudrate>x</baudrate>\n\t</dades>\n</instalacio>\n")
                    .ok);
    // Only the exact word "yes" sets a flag; "YES" reads as false without failing the open.
    EXPECT_FALSE(site.getDades().getCallback());
    EXPECT_TRUE(site.getDades().getEspecial());
    // Text that is not a number reads as 0 and does not leave the 19200 of a new record in place.
    EXPECT_EQ(0, site.getDades().getBaudrate());
}

TEST(InstallationFile, StateBitsAreReadCharacterByCharacter)
{
    WorkingFolder folder(documentFixtures());
    struct Case {
        const char* areast;
        int byte;
    } cases[] = {{"101", 5}, {"1111111111", 255}, {"", 0}, {"00000001", 128}, {"1x1", 5}};
    // The first character is the lowest bit: "101" gives 1 + 4 = 5, and a single 1 in the eighth
    // place gives 128. Characters after the eighth are ignored, so ten ones give 255 and not 1023.
    // A character other than 1 counts as 0 but still takes its place, which is why "1x1" is 5 as
    // well.
    for (const Case& c : cases) {
        CInstalacio site;
        ASSERT_TRUE(openText(site, TinyStart + "\t\t<estat>\n\t\t\t<areast>" + c.areast + "</areast>\n\t\t\t<stpanel>"
                                       + c.areast + "</stpanel>\n\t\t\t<estat2></estat2>\n\t\t</estat>\n" + TinyEnd)
                        .ok);
        EXPECT_EQ(c.byte, site.getMainComponent().getState().getAreaState()) << c.areast;
        EXPECT_EQ(c.byte, site.getMainComponent().getState().getPanelStatus()) << c.areast;
    }

    // Zone bitmaps are only ever set: a second leaf adds to the first.
    CInstalacio site;
    // "1000" sets zone 0. "0101111" then adds zones 1 and 3, its leading 0 does not clear zone 0,
    // and its last three characters fall past the four zones of this panel. The pointer text "abc"
    // is not a number and reads as 0.
    ASSERT_TRUE(openText(site, TinyStart + "\t\t<estat>\n\t\t\t<detectz>1000</detectz>\n\t\t\t<detectz>0101111</detectz>\n"
                                   "\t\t\t<ppe>abc</ppe>\n\t\t\t<grafic>\n\t\t\t</grafic>\n\t\t</estat>\n" + TinyEnd)
                    .ok);
    const CEstat& state = site.getMainComponent().getState();
    EXPECT_TRUE(state.isZoneDetected(0));
    EXPECT_TRUE(state.isZoneDetected(1));
    EXPECT_FALSE(state.isZoneDetected(2));
    EXPECT_TRUE(state.isZoneDetected(3));
    EXPECT_EQ(4, state.getZoneCount());
    EXPECT_EQ(0, state.getEventPointer());
}

// Hand-edited files: what the reader does not know, or finds out of place,
// is passed over and the rest is read.
TEST(InstallationFile, SkipsWhatItDoesNotKnow)
{
    WorkingFolder folder(documentFixtures());
    CInstalacio site;
    // Mixes good elements with unknown ids, surplus cells and rows, an empty group and a
    // description placed after the codes. Each bad piece stands next to a good one, so a reader
    // that stopped at it, or stored it in the wrong place, would fail a check below.
    const std::string text = TinyStart
        + "\t\t<busdir>7F</busdir>\n"
          "\t\t<codi id=\"nope\">\n\t\t\t<val>1</val>\n\t\t</codi>\n"
          "\t\t<codi id=\"000\">\n\t\t\t<val>5555</val>\n\t\t</codi>\n"
          "\t\t<descr>too late</descr>\n"
          "\t\t<grup-flash id=\"nope\">\n\t\t\t<element><col>9</col></element>\n"
          "\t\t\t<fitxer id=\"pagina\">\n\t\t\t\t<nom>lost</nom>\n\t\t\t</fitxer>\n\t\t</grup-flash>\n"
          "\t\t<grup-flash id=\"taula\">\t\t</grup-flash>\n"
          "\t\t<grup-flash id=\"taula\">\n\t\t\t<element><col>7</col><col>1111</col><col>9</col></element>\n"
          "\t\t\t<element><col>8</col></element>\n\t\t\t<element><col>6</col></element>\n\t\t</grup-flash>\n"
          "\t\t<grup-flash id=\"fitxers\">\n\t\t\t<fitxer id=\"nope\">\n\t\t\t\t<nom>lost</nom>\n\t\t\t</fitxer>\n"
          "\t\t</grup-flash>\n"
          "\t\t<unknown>\n\t\t\t<val>1</val>\n\t\t</unknown>\n"
          "\t\t<events>\n\t\t\t<event ord=\"7\">\n\t\t\t\t<contactid>1130</contactid>\n\t\t\t</event>\n"
          "\t\t\t<event ord=\"2\">\n\t\t\t\t<contactid>3401</contactid>\n\t\t\t</event>\n\t\t</events>\n"
        + TinyEnd;
    Opened opened = openText(site, text);
    ASSERT_TRUE(opened.ok) << opened.error;
    CModel& panel = site.getMainComponent();
    EXPECT_EQ("7F", panel.getBusDir());
    EXPECT_EQ("5555", panel.findCode("000")->getValue());
    // The description comes after the first codes in the text and is ignored there, so the one
    // from the model stays.
    EXPECT_EQ("Tiny test panel", panel.getDescr());
    CFlashGrup* table = panel.findFlashGroup("taula");
    // "7" is shown as "007", filled to three digits. The surplus third cell "9" changes neither of
    // the first two columns, and the following row still begins at its own first column.
    EXPECT_EQ("007", table->getColumnText(0, 0));
    EXPECT_EQ("1111", table->getColumnText(0, 1));
    EXPECT_EQ("008", table->getColumnText(1, 0));
    // The names "lost" stood under an unknown group or an unknown file id, and neither may land in
    // the file that does exist.
    EXPECT_EQ("", panel.findFlashGroup("fitxers")->findFile("pagina")->getFileName());
    // Events keep the order of the file: the one with ord 7 comes first in the text and gets
    // position 0, ahead of ord 2.
    ASSERT_EQ(2, panel.getEvents().getCount());
    EXPECT_EQ("1130", panel.getEvents().getEvent(0)->getContactId());
    EXPECT_EQ("3401", panel.getEvents().getEvent(1)->getContactId());
}

TEST(InstallationFile, DecodesReferencesAndKeepsAStrayAmpersand)
{
    WorkingFolder folder(documentFixtures());
    CInstalacio site;
    ASSERT_TRUE(openText(site, "<instalacio>\n\t<dades>\n\t\t<nomclient>AT&T &amp; &#233;&#x41;&lt;&quot;&apos;&nbsp;</nomclient>\n"
                               "\t</dades>\n\t<component id=\"&#48;\" model=\"TINY\" versio=\"1\">\n"
                               "\t\t<codi id=\"n&#111;m\">\n\t\t\t<val>&lt;x&gt;</val>\n\t\t</codi>\n" + TinyEnd)
                    .ok);
    // References are decoded in decimal (233 is the byte 0xE9), in hex (0x41 is 'A') and by the
    // five names XML defines. An ampersand that starts none of these stays as text, so "AT&T" and
    // "&nbsp;" come through unchanged.
    EXPECT_EQ("AT&T & \xe9\x41<\"'&nbsp;", site.getDades().getNomClient());
    // Attributes are decoded before they are used: "&#48;" becomes "0", which makes this component
    // the main panel. The code id "n&#111;m" finds the code "nom" in the same way.
    EXPECT_EQ("0", site.getMainComponent().getComponentId());
    EXPECT_EQ("<x>", site.getMainComponent().findCode("nom")->getValue().substr(0, 3));

    // An id that reads like another attribute is written so that it reads back.
    const std::string tag = "\t<component id=\"7 model&#61;\" model=\"TINY\" versio=\"1\">\n";
    ASSERT_TRUE(openText(site, "<instalacio>\n" + tag + Busdir + TinyEnd).ok);
    ASSERT_EQ(1, site.getComponentCount());
    EXPECT_EQ("7 model=", site.getComponent(0)->getComponentId());
    std::string text;
    InstallationFile::componentToXml(*site.getComponent(0), text);
    // The '=' inside the id has to be written as a reference again; left plain, the words "model="
    // in the id could be taken for the model attribute.
    EXPECT_EQ(tag, text.substr(0, tag.size()));
}

TEST(InstallationFile, AComponentOtherThanTheMainPanelBecomesAFurtherComponent)
{
    WorkingFolder folder(documentFixtures());
    CInstalacio site;
    ASSERT_TRUE(openText(site, "<instalacio>\n\t<component id=\"20\" model=\"TINY\" versio=\"1\">\n"
                               "\t\t<busdir>20</busdir>\n" + TinyEnd).ok);
    // Only the id "0" makes a main panel. Id "20" goes to the further components even though it is
    // the sole component of the file.
    EXPECT_EQ("", site.getMainComponent().getModelId());
    ASSERT_EQ(1, site.getComponentCount());
    EXPECT_EQ("20", site.getComponent(0)->getComponentId());
    EXPECT_EQ("20", site.getComponent(0)->getBusDir());

    // A main panel without a model is left out of the file, which therefore
    // opens again as it was saved.
    std::string text;
    InstallationFile::installationToXml(site, text);
    // A main panel without id, model and version would be written as a bare start tag, which the
    // reader refuses because it finds no version.
    EXPECT_EQ(std::string::npos, text.find("<component >"));
    CInstalacio again;
    ASSERT_TRUE(openText(again, text).ok);
    ASSERT_EQ(1, again.getComponentCount());
    EXPECT_EQ("20", again.getComponent(0)->getBusDir());
}

// Which of two main panels is the installation's cannot be told: the file
// is refused whole rather than opened with one of them lost.
TEST(InstallationFile, ASecondMainPanelFailsTheOpenAndLeavesNothing)
{
    WorkingFolder folder(documentFixtures());
    const std::string second = "\t<component id=\"0\" model=\"TINY\" versio=\"1\">\n"
                               "\t\t<codi id=\"nom\">\n\t\t\t<val>B</val>\n\t\t</codi>\n";
    // The first main panel is complete and correct in both texts, so only the arrival of the
    // second can cause the failure.
    const std::string texts[] = {
        // Back to back, and with a further component between them.
        TinyStart + "\t\t<codi id=\"000\">\n\t\t\t<val>1111</val>\n\t\t</codi>\n\t</component>\n" + second +
            TinyEnd,
        TinyStart + Busdir + "\t</component>\n\t<component id=\"20\" model=\"TINY\" versio=\"1\">\n"
                    "\t\t<busdir>20</busdir>\n\t</component>\n" + second + TinyEnd,
    };
    for (const std::string& text : texts) {
        CInstalacio site;
        const Opened opened = openText(site, text);
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, "More than one main component (component 0) in the file");
        // The first panel had already been read when the second was met, so it has to be taken out
        // again; its model and its codes are both checked.
        EXPECT_EQ(site.getMainComponent().getModelId(), "");
        EXPECT_EQ(site.getMainComponent().getCodeCount(), 0);
        EXPECT_EQ(site.getComponentCount(), 0);
    }
}

// The reader's cursors point into the component last opened: a file, table
// cell or map element of a later component without its own opening element
// changes nothing of the earlier one.
TEST(InstallationFile, NothingOfAnEarlierComponentIsReachedFromALaterOne)
{
    WorkingFolder folder(documentFixtures());
    // Holds a file, a table row and a map element without the group or map section they normally
    // stand in, and a code id the model does not know. Only the component they stand in may be
    // affected.
    const std::string later = "\t<component id=\"20\" model=\"TINY\" versio=\"1\">\n"
                              "\t\t<busdir>20</busdir>\n"
                              "\t\t<fitxer id=\"pagina\">\n\t\t\t<nom>b</nom>\n\t\t</fitxer>\n"
                              "\t\t<element><col>4</col></element>\n"
                              "\t\t<compgraf>\n\t\t\t<tipus>2</tipus>\n\t\t</compgraf>\n"
                              "\t\t<codi id=\"x\">\n\t\t\t<val>1</val>\n\t\t</codi>\n";
    // The main panel's block ends with the cursors on its file group, or on
    // its table before the first row.
    const std::string mainBlocks[] = {
        "\t\t<grup-flash id=\"fitxers\">\n\t\t\t<fitxer id=\"pagina\">\n\t\t\t</fitxer>\n\t\t</grup-flash>\n",
        "\t\t<grup-flash id=\"taula\">\n\t\t\t<nom>t</nom>\n\t\t</grup-flash>\n",
    };
    for (const std::string& mainBlock : mainBlocks) {
        CInstalacio site;
        ASSERT_TRUE(openText(site, TinyStart + mainBlock + "\t</component>\n" + later + TinyEnd).ok) << mainBlock;
        CModel& main = site.getMainComponent();
        // The later component names the same file id, so a cursor left on the main panel's group
        // would put "b" here.
        EXPECT_EQ("", main.findFlashGroup("fitxers")->findFile("pagina")->getFileName()) << mainBlock;
        // "001" is the cell as it stands with no row read; a stray "4" reaching this table would
        // show as "004".
        EXPECT_EQ("001", main.findFlashGroup("taula")->getColumnText(0, 0)) << mainBlock;
        EXPECT_EQ(0, main.getState().getGrafic().getElementCount()) << mainBlock;
        ASSERT_EQ(1, site.getComponentCount()) << mainBlock;
        EXPECT_EQ("20", site.getComponent(0)->getBusDir()) << mainBlock;
        // The map element is not dropped: it goes to the map of the component that is open, giving
        // 1 here and 0 in the main panel.
        EXPECT_EQ(1, site.getComponent(0)->getState().getGrafic().getElementCount()) << mainBlock;
    }
}

TEST(InstallationFile, FailuresLeaveTheInstallationEmpty)
{
    WorkingFolder folder(documentFixtures());
    // The cases run from text that is not accepted as XML, which includes an unclosed element and
    // a leading XML declaration, to models that cannot be built. Two orders of checking are fixed
    // here. With model and version both missing, the version is reported. A second main panel
    // whose version has no model file is reported as a second panel, not as a missing model. The
    // last case fails only after a good component was read.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "Incorrect XML format"},
        {"<instalacio>\n\t<dades>\n</instalacio>\n", "Incorrect XML format"},
        {"<?xml version=\"1.0\"?>\n" + TinyStart + TinyEnd, "Incorrect XML format"},
        {"<instalacio>\n\t<component id=\"0\" versio=\"1\">\n" + Busdir + TinyEnd, "Can not determine model"},
        {"<instalacio>\n\t<component id=\"0\" model=\"TINY\">\n" + Busdir + TinyEnd, "Can not determine version"},
        {"<instalacio>\n\t<component id=\"0\">\n" + Busdir + TinyEnd, "Can not determine version"},
        {"<instalacio>\n\t<component id=\"3\" model=\"NOPE\" versio=\"9\">\n" + Busdir + TinyEnd, "Can not create model: NOPE-9"},
        {TinyStart + "\t\t<busdir>1</busdir>\n\t</component>\n\t<component id=\"0\" model=\"TINY\" versio=\"2\">\n"
             + Busdir + TinyEnd,
         "More than one main component (component 0) in the file"},
        {"<instalacio>\n\t<component id=\"0\" model=\"TINY\" versio=\"2\">\n" + Busdir + TinyEnd,
         "Can not create model: TINY-2"},
        {"<instalacio>\n\t<component id=\"20\" model=\"TINY\" versio=\"1\">\n\t\t<busdir>20</busdir>\n"
         "\t</component>\n\t<component id=\"0\" model=\"TINY\" versio=\"2\">\n" + Busdir + TinyEnd,
         "Can not create model: TINY-2"},
    };
    for (const Case& c : cases) {
        CInstalacio site;
        site.setPath("kept.qvi");
        Opened opened = openText(site, c.text);
        EXPECT_FALSE(opened.ok) << c.text;
        EXPECT_EQ(c.error, opened.error) << c.text;
        EXPECT_EQ(0, site.getComponentCount()) << c.text;
        EXPECT_EQ("", site.getMainComponent().getModelId()) << c.text;
        EXPECT_EQ(0, site.getMainComponent().getCodeCount()) << c.text;
        // The failure is told only by the return value and the error argument; the installation
        // itself is cleared and reports itself ok.
        EXPECT_TRUE(site.isOk()) << c.text;
        EXPECT_FALSE(site.isModified()) << c.text;
    }

    CInstalacio site;
    std::string error;
    EXPECT_FALSE(InstallationFile::load(site, "missing.qvi", nullptr, error));
    // The path is part of the message exactly as the caller gave it, after a line break.
    EXPECT_EQ("I couldn't open file for read: \nmissing.qvi", error);

    // A FIFO reads as a file that does not open, without waiting for a writer.
    TempDir dir;
    Fifo fifo(dir.path("fifo.qvi"));
    ASSERT_TRUE(fifo.isMade());
    EXPECT_FALSE(InstallationFile::load(site, fifo.getPath(), nullptr, error));
    EXPECT_EQ("I couldn't open file for read: \n" + fifo.getPath(), error);
    EXPECT_FALSE(fifo.waitedOn());
}

// An installation holds kilobytes: a file past the limit (a wrong file
// chosen, a damaged disk) is refused from its size with the reason, before
// a byte is read, and the installation open stays as it was.
TEST(InstallationFile, AFileLargerThanAnyInstallationIsRefusedUnread)
{
    TempDir dir;
    // The first size is just over the limit. The second, 3 GB, is also more than the 2147483647
    // that a signed 32-bit length can hold, so a size kept in such a type would turn negative and
    // pass for small.
    for (uint64_t size : {JustTooLarge, ThreeGB}) {
        const std::string path = dir.path("huge.qvi");
        ASSERT_TRUE(makeHugeFile(path, size, "<instalacio>"));
        CInstalacio site;
        std::string error;
        EXPECT_FALSE(InstallationFile::load(site, path, nullptr, error));
        EXPECT_EQ("I couldn't open file for read: \n" + path +
                      "\nThe file is larger than 64 MB: no file of its kind is that large",
                  error);
    }
}

// The program of a 32-bit address space, or one under a memory limit, is
// not ended by such a file: it has the refusal to show.
TEST(InstallationFileDeathTest, AHugeFileUnderA2GBAddressLimitIsRefusedAndTheProgramLives)
{
    if (!KESTRIN_ADDRESS_LIMITS_WORK)
        GTEST_SKIP() << "the sanitizer build cannot limit its address space";
    TempDir dir;
    const std::string path = dir.path("huge.qvi");
    ASSERT_TRUE(makeHugeFile(path, ThreeGB, "<instalacio>"));
    // In this style Google Test starts the test program again for the child process, so the setup
    // above runs there too before the statement is reached.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The address limit is set inside the child and so does not touch the other tests. Exit code 0
    // means that load() returned with a refusal; an opened file gives 1, and a process that was
    // killed or aborted does not match. The error text has to reach stderr because that is what
    // the pattern is compared with.
    EXPECT_EXIT(
        {
            limitTo2GB();
            CInstalacio site;
            std::string error;
            const bool opened = InstallationFile::load(site, path, nullptr, error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(opened ? 1 : 0);
        },
        testing::ExitedWithCode(0), "The file is larger than 64 MB");
}

// The model and version of a component name a file of the models folder,
// and the model decides which addresses Send writes: a name that reaches
// out of the folder is refused, naming the component.
TEST(InstallationFile, AComponentNamesOnlyAFileOfTheModelsFolder)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path("program/models"));
    std::filesystem::create_directories(dir.path("elsewhere"));
    const std::string model = documentFixtures() + "/models/TINY-1.xml";
    std::filesystem::copy_file(model, dir.path("program/models/TINY-1.xml"));
    // A copy of a good model lies outside the models folder. If a name did lead there, the
    // component would be built and the open would succeed, so the refusal cannot be mistaken for a
    // missing file.
    std::filesystem::copy_file(model, dir.path("elsewhere/evil-1.xml"));
    WorkingFolder folder(dir.path("program"));
    struct Case {
        const char* id;
        const char* model; // as the file writes them
        const char* version;
        // The message after its fixed beginning. It shows the names decoded: "1&#10;" appears with
        // a real line break, which means that the check sees control characters even when the file
        // writes them as references.
        const char* reason;
    } cases[] = {
        {"0", "../../elsewhere/evil", "1",
         "../../elsewhere/evil-1\nComponent 0 names model \"../../elsewhere/evil\" version \"1\""},
        {"20", "TINY", "1/../../../elsewhere/evil-1",
         "TINY-1/../../../elsewhere/evil-1\nComponent 20 names model \"TINY\" version \"1/../../../elsewhere/evil-1\""},
        {"0", "..\\evil", "1", "..\\evil-1\nComponent 0 names model \"..\\evil\" version \"1\""},
        {"0", "TI\\NY", "1", "TI\\NY-1\nComponent 0 names model \"TI\\NY\" version \"1\""},
        {"0", "TINY", "1&#10;", "TINY-1\n\nComponent 0 names model \"TINY\" version \"1\n\""},
        {"0", "TI&#9;NY", "1", "TI\tNY-1\nComponent 0 names model \"TI\tNY\" version \"1\""},
    };
    for (const Case& c : cases) {
        const std::string tag = std::string("\t<component id=\"") + c.id + "\" model=\"" + c.model + "\" versio=\""
            + c.version + "\">\n";
        std::string text = "<instalacio>\n" + tag + Busdir + TinyEnd;
        // A further component is placed behind a good main panel, so its refusal is met in the
        // middle of a file that began well.
        if (std::string(c.id) != "0")
            text = TinyStart + Busdir + "\t</component>\n" + tag + Busdir + TinyEnd;
        CInstalacio site;
        Opened opened = openText(site, text);
        EXPECT_FALSE(opened.ok) << tag;
        EXPECT_EQ(std::string("Can not create model: ") + c.reason
                      + ": neither may hold '/', '\\', \"..\" or control characters",
                  opened.error)
            << tag;
        EXPECT_EQ(0, site.getComponentCount()) << tag;
    }

    // The catalogue's own names still load.
    CInstalacio site;
    EXPECT_TRUE(openText(site, TinyStart + Busdir + TinyEnd).ok);
}

// The reader itself (before the caller clears the installation) never keeps
// a component whose model could not be built.
TEST(InstallationFile, AComponentThatCannotBeBuiltIsNotKept)
{
    WorkingFolder folder(documentFixtures());
    // The main panel is good in both texts; the second component lacks a model file in one and its
    // version in the other.
    const std::string texts[] = {
        TinyStart + Busdir + "\t</component>\n\t<component id=\"5\" model=\"NOPE\" versio=\"1\">\n" + Busdir + TinyEnd,
        TinyStart + Busdir + "\t</component>\n\t<component id=\"5\" model=\"TINY\">\n" + Busdir + TinyEnd,
    };
    for (const std::string& text : texts) {
        CInstalacio site;
        XmlParser parser;
        // The installation receives the parser's calls directly, without load() around it. That
        // shows the state that load() would otherwise clear after a failure.
        parser.setNotify(&site);
        // The last argument is the position of the last character, not the length, hence the minus
        // one. The parse itself succeeds because the text is well formed; that the model failed
        // shows only in isOk().
        ASSERT_TRUE(parser.parse(text, 0, static_cast<int>(text.size()) - 1));
        EXPECT_FALSE(site.isOk());
        EXPECT_EQ(0, site.getComponentCount());
        // The main panel read earlier is still there: the reader leaves out the bad component but
        // does not undo the others.
        EXPECT_EQ("TINY", site.getMainComponent().getModelId());
    }
}

TEST(InstallationFile, TracesEveryElementIncludingThoseAfterAFailure)
{
    WorkingFolder folder(documentFixtures());
    CInstalacio site;
    StringSink trace;
    // The result is ignored on purpose: the model does not exist and the open fails, but the
    // elements after that point still have to be traced.
    openText(site, "<instalacio>\n\t<component id=\"1\" model=\"NOPE\" versio=\"1\">\n\t\t<busdir>&amp;</busdir>\n"
                   + TinyEnd, &trace);
    // An element with others inside it is traced as a node and one holding text as an element with
    // its value. Attributes and values appear as the file writes them, so "&amp;" is not decoded,
    // and closing tags add no line.
    EXPECT_EQ("foundNode: instalacio atr: \n"
              "foundNode: component atr: id=\"1\" model=\"NOPE\" versio=\"1\"\n"
              "foundElement: busdir atr:  val: &amp;\n",
              trace.text);
}

TEST(InstallationFile, ComponentStartTagsCarryOnlyTheKnownParts)
{
    struct Case {
        const char* id;
        const char* model;
        const char* version;
        const char* line;
    } cases[] = {
        {"0", "KX100", "2", "\t<component id=\"0\" model=\"KX100\" versio=\"2\">\n"},
        {"0", "KX100", "", "\t<component id=\"0\" model=\"KX100\" >\n"},
        {"", "", "", "\t<component >\n"},
        {"", "KX100", "2", "\t<component model=\"KX100\" versio=\"2\">\n"},
        {"a\"b", "<&>", "", "\t<component id=\"a&quot;b\" model=\"&lt;&amp;&gt;\" >\n"},
        {"1 model=", "KX", "", "\t<component id=\"1 model&#61;\" model=\"KX\" >\n"},
    };
    // An empty part is left out together with its attribute name. Id and model each bring a blank
    // after them and the version does not, so a tag without a version ends in a blank before its
    // bracket.
    for (const Case& c : cases) {
        CModel component;
        component.setComponentId(c.id);
        component.setModelId(c.model);
        component.setVersion(c.version);
        // Old content shows that the text is replaced: if it were appended to, the first line
        // would begin with "stale".
        std::string text = "stale";
        EXPECT_TRUE(InstallationFile::componentToXml(component, text));
        EXPECT_EQ(c.line, text.substr(0, text.find('\n') + 1));
        // The closing line is 14 characters long: a tab, the 12 of the tag and the line break.
        EXPECT_EQ("\t</component>\n", text.substr(text.size() - 14));
    }
}

TEST(InstallationFile, AFailedSaveKeepsTheOldFileAndTheModifiedState)
{
    WorkingFolder folder(documentFixtures());
    TempDir dir;
    CInstalacio site;
    buildTinySite(site);
    TempDir::write(dir.path("file"), "a file, not a folder");
    std::string error;

    // The path runs through a plain file as if it were a folder, so opening fails whatever rights
    // the user running the tests has.
    site.setPath(dir.path("file/site.qvi"));
    EXPECT_FALSE(InstallationFile::save(site, error));
    EXPECT_EQ("I couldn't open file for write: \n" + site.getPath(), error);
    EXPECT_TRUE(site.isModified());

    site.setPath(dir.path("site.qvi"));
    TempDir::write(site.getPath(), "previous");
    {
        // The inner block keeps the limit to this one save. The file can be opened here but not
        // written in full, which gives a different message from the case above.
        FileSizeLimit limit;
        EXPECT_FALSE(InstallationFile::save(site, error));
    }
    EXPECT_EQ("I couldn't write file: \n" + site.getPath(), error);
    // The old content survives a save that broke off during writing, so the new text must not be
    // written straight over the existing file.
    EXPECT_EQ("previous", TempDir::read(site.getPath()));
    EXPECT_TRUE(site.isModified());
    // The two entries are "file" and "site.qvi": the broken save leaves no partial file beside
    // them.
    EXPECT_EQ(2u, dir.entryCount());

    // No device, nor a FIFO that would hold the save until something read it.
    Fifo fifo(dir.path("fifo.qvi"));
    ASSERT_TRUE(fifo.isMade());
    // /dev/full can be opened, but writing to it fails for lack of space. The message is
    // nevertheless the one for opening, so the device is turned down before anything is written to
    // it.
    for (const std::string& path : {std::string("/dev/full"), fifo.getPath()}) {
        site.setPath(path);
        EXPECT_FALSE(InstallationFile::save(site, error));
        EXPECT_EQ("I couldn't open file for write: \n" + path, error);
        EXPECT_TRUE(site.isModified());
    }
    EXPECT_FALSE(fifo.waitedOn());
}

// Paths under a folder named with an accented letter stay Windows-1252 text
// in the file, as every text of it, and still name the files on disk.
TEST(InstallationFile, PathsUnderAnAccentedFolderRoundTripAndStillOpen)
{
    WorkingFolder folder(documentFixtures());
    TempDir dir;
    std::filesystem::create_directory(dir.path(WebUtf8));
    // The same folder has two spellings here: UTF-8 for what the test does on disk, and
    // Windows-1252 for what the installation stores and passes on.
    const std::string web = dir.path(Web1252);
    TempDir::write(dir.path(WebUtf8 + "/p\xc3\xa0gina.htm"), "<html/>");

    CInstalacio site;
    buildTinySite(site);
    site.getMainComponent().findFlashGroup("fitxers")->findFile("pagina")->setFileName(web + "/p\xe0gina.htm");
    site.getMainComponent().getState().getGrafic().setMapFile(1, web + "/planta.gif");
    site.setPath(web + "/site.qvi");
    std::string error;
    ASSERT_TRUE(InstallationFile::save(site, error)) << error;
    // Read through the UTF-8 name, so this finds the file only if save() converted the
    // Windows-1252 path before opening it.
    const std::string bytes = TempDir::read(dir.path(WebUtf8 + "/site.qvi"));
    EXPECT_NE(bytes.find("<nom>" + web + "/p\xe0gina.htm</nom>"), std::string::npos);
    EXPECT_EQ(bytes.find("\xc3\xa9"), std::string::npos) << "no UTF-8 in the file";

    CInstalacio reopened;
    // load() is given the Windows-1252 path too, so the conversion is needed for reading as well
    // as for writing.
    ASSERT_TRUE(InstallationFile::load(reopened, web + "/site.qvi", nullptr, error)) << error;
    CFitxer* page = reopened.getMainComponent().findFlashGroup("fitxers")->findFile("pagina");
    EXPECT_EQ(web + "/p\xe0gina.htm", page->getFileName());
    EXPECT_EQ(web + "/planta.gif", reopened.getMainComponent().getState().getGrafic().getMapFile(1));
    // The page's bytes and the mark after them.
    EXPECT_EQ(8, page->getDataLength());
}
