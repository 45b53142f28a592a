/*
 * GoogleTest cases that load three device models from XML and compare the resulting object tree
 * with values written out by hand. Most tests build a fresh CModel, call loadFile() and stop at
 * once if it fails, since later lookups rest on a loaded tree; one goes through load(), which
 * needs a model id, a version and the right working directory first. From the model they walk down
 * to groups, codes, flash groups, event settings and live state, through pointers and references
 * that the model hands out. The expected values mirror the XML data, so editing a sample model
 * means editing the matching table here.
 */
#include "model/CModel.h"

#include "model/CCodi.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CMesura.h"
#include "tests/model/CModelTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The trailing slash matters because file names such as "KX100-2.xml" are appended directly.
const std::string SampleModels = std::string(KESTRIN_DATA) + "/models/";
const std::string Fixtures = std::string(KESTRIN_FIXTURES) + "/models/";

// The returned pointer is not checked for null, so the tests assert getSubgroupCount() before they
// pass an index in.
CGrup* subgroup(CGrup& group, int i)
{
    return group.getSubgroup(i);
}

// Makes a folder the working directory for one test, since load() opens the
// model relative to it.
class WorkingDirectory {
public:
    // The old folder is read in the initializer list, before the body switches to the new one.
    // Saving it after the switch would make the destructor return to the test folder.
    explicit WorkingDirectory(const std::string& path)
        : previous_(fs::current_path())
    {
        fs::current_path(path);
    }
    // Runs as well when a failed ASSERT leaves the test body early, so tests that follow in the
    // same process start from the original folder.
    ~WorkingDirectory() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

} // namespace

// ---------------------------------------------------------------------------
// The sample models the program ships

TEST(CModelSamples, EverySampleModelLoadsUnderItsOwnName)
{
    struct Case {
        const char* file;
        const char* model;
        const char* version;
        const char* descr;
        const char* busDir;
    } cases[] = {
        {"KX100-2.xml", "KX100", "2", "KX100 panel", "01"},
        {"KX100-1.xml", "KX100", "1", "KX100 panel (v1)", "01"},
        {"KXE8-1.xml", "KXE8", "1", "KXE8 zone expander", "10"},
    };
    // A new model for each file keeps values of one sample from hiding a gap in the next. A failed
    // load ends the whole test, so files later in the table are then not tried; the streamed file
    // name tells which one stopped it.
    for (const Case& c : cases) {
        CModel model;
        ASSERT_TRUE(model.loadFile(SampleModels + c.file)) << c.file;
        EXPECT_EQ(model.getModelId(), c.model) << c.file;
        EXPECT_EQ(model.getVersion(), c.version) << c.file;
        EXPECT_EQ(model.getDescr(), c.descr) << c.file;
        EXPECT_EQ(model.getBusDir(), c.busDir) << c.file;
        EXPECT_GT(model.getCodeCount(), 0) << c.file;
        // The flag is cleared first, so the check below covers clearModified() itself and says
        // nothing about the state that a load leaves behind.
        model.clearModified();
        EXPECT_FALSE(model.isModified()) << c.file;
    }
}

TEST(CModelSamples, LoadOpensTheModelFolderOfTheWorkingDirectory)
{
    // Must come before load() and stay in scope until it returns, because the folder is restored
    // when this object is destroyed.
    WorkingDirectory cwd(KESTRIN_DATA);
    CModel model;
    // Id and version together select the file: "KX100" with "2" has to give "KX100 panel", while
    // version "1" of the same id is described as "KX100 panel (v1)". The description check below
    // therefore shows that the version took part in the choice.
    model.setModelId("KX100");
    model.setVersion("2");
    ASSERT_TRUE(model.load());
    EXPECT_EQ(model.getDescr(), "KX100 panel");
    ASSERT_NE(model.findCode("000"), nullptr);
    EXPECT_EQ(model.findCode("000")->getValue(), "1234");
    ASSERT_NE(model.findCode("426"), nullptr);
    EXPECT_EQ(model.findCode("426")->getValue(), "4D21");
}

TEST(CModelSamples, MainPanelCodeTree)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(SampleModels + "KX100-2.xml"));
    EXPECT_EQ(model.getBusLocal(), "00");
    EXPECT_EQ(model.getBusRemote(), "1F");
    EXPECT_EQ(model.getBusDigital(), "30");

    CGrup& root = model.getRootGroup();
    const char* topGroups[] = {"System", "Zones", "Exit times", "Holiday schedule", "Keypad", "Counters",
        "Service", "Users", "Alias"};
    // ASSERT, not EXPECT, because the loop and the later subgroup(root, n) calls rely on positions
    // 0 to 8 being there. Order is part of the expectation: groups are addressed by position
    // below.
    ASSERT_EQ(root.getSubgroupCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(root.getSubgroup(i)->getDescr(), topGroups[i]);
        // Compares addresses, so the parent must be the very root object that the model holds and
        // not an equal copy.
        EXPECT_EQ(root.getSubgroup(i)->getParent(), &root);
    }

    CGrup* zones = subgroup(root, 1);
    ASSERT_EQ(zones->getSubgroupCount(), 3);
    EXPECT_EQ(zones->getCodeCount(), 0);
    CGrup* attributes = subgroup(*zones, 1);
    EXPECT_TRUE(attributes->isBits());
    EXPECT_TRUE(attributes->isGirat());
    EXPECT_EQ(attributes->getCodeCount(), 16);
    EXPECT_EQ(attributes->getBitDescr(0), "Delayed");
    // Bits 4 and 6 have a dash as their text, and it is returned like other descriptions. Bit 6
    // therefore keeps its own index instead of moving up to fill the gap at 4.
    EXPECT_EQ(attributes->getBitDescr(4), "-");
    EXPECT_EQ(attributes->getBitDescr(6), "-");
    CGrup* areas = subgroup(*zones, 2);
    ASSERT_EQ(areas->getSubgroupCount(), 2);
    EXPECT_EQ(areas->getSubgroup(1)->getDescr(), "Area 2");
    EXPECT_EQ(areas->getSubgroup(1)->getParent(), areas);
    EXPECT_TRUE(areas->getSubgroup(1)->isBits());
    EXPECT_EQ(areas->getSubgroup(1)->getCodeCount(), 2);

    CGrup* exitTimes = subgroup(root, 2);
    EXPECT_TRUE(exitTimes->isSeguits());
    // Two groups with isSeguits() set, one with distance 2 and one with 0, show that a zero
    // distance does not mean the flag is off.
    EXPECT_EQ(exitTimes->getDistancia(), 2);
    EXPECT_TRUE(subgroup(root, 3)->isSeguits());
    EXPECT_EQ(subgroup(root, 3)->getDistancia(), 0);
    // A group can carry its own bus address: "21" here, while the model as a whole has "01".
    EXPECT_EQ(subgroup(root, 4)->getBusDir(), "21");
    EXPECT_TRUE(subgroup(root, 5)->isNoSend());
    EXPECT_TRUE(subgroup(root, 6)->isNoRecv());

    CGrup* alias = subgroup(root, 8);
    const char* aliasGroups[] = {"Zones", "Areas", "Outputs", "Users"};
    // Outputs: the four outputs, then the two relays.
    const int aliasCounts[] = {16, 4, 6, 4};
    ASSERT_EQ(alias->getSubgroupCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(alias->getSubgroup(i)->getDescr(), aliasGroups[i]);
        EXPECT_EQ(alias->getSubgroup(i)->getCodeCount(), aliasCounts[i]);
    }
    // Padding is part of the value: "Front door" is 10 characters and 6 spaces bring it to 16.
    EXPECT_EQ(alias->getSubgroup(0)->getCode(0)->getValue(), "Front door      ");
}

TEST(CModelSamples, MainPanelCodesOfEveryType)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(SampleModels + "KX100-2.xml"));
    // Values are compared in their text form. For the nibble types shown, the number in the type
    // is the count of hex digits, two to a byte: "C0A80001" has 8 digits and fills 4 bytes from
    // 0142, so the next code, "sirena", sits at 0146. Strings are 16 characters, padded with
    // spaces when shorter; "internet.example" fills the field exactly.
    struct Case {
        const char* id;
        int type;
        int memory;
        const char* address;
        const char* value;
    } cases[] = {
        {"opcions", CCodi::TypeBitmask, CCodi::MemoryEeprom, "0104", "10100000"},
        {"tentrada", CCodi::TypeDecimal, CCodi::MemoryEeprom, "0105", "30"},
        {"000", CCodi::TypeNibble4, CCodi::MemoryEeprom, "0100", "1234"},
        {"abonat", CCodi::TypeNibble6, CCodi::MemoryEeprom, "0106", "000042"},
        {"clau", CCodi::TypeNibble28, CCodi::MemoryEeprom, "0110", "A500000000000000000000000000"},
        {"nominst", CCodi::TypeString, CCodi::MemoryEeprom, "1120", "Kestrin Demo    "},
        {"apn", CCodi::TypeString, CCodi::MemoryEeprom, "1130", "internet.example"},
        {"autoarm", CCodi::TypeHoraQuart, CCodi::MemoryEeprom, "0140", "22:30"},
        {"idioma", CCodi::TypeNibble2, CCodi::MemoryEeprom, "0141", "01"},
        {"ipcra", CCodi::TypeNibble8, CCodi::MemoryEeprom, "0142", "C0A80001"},
        {"sirena", CCodi::TypeSortida, CCodi::MemoryEeprom, "0146", "Enabled"},
        {"teclats", CCodi::TypeNibble2_1N, CCodi::MemoryEeprom, "0147", "02"},
        {"telcra", CCodi::TypeNibble16, CCodi::MemoryEeprom, "0148", "600123456FFFFFFF"},
        {"versio", CCodi::TypeString, CCodi::MemoryRam, "0060", "KX100 2.04      "},
    };
    for (const Case& c : cases) {
        CCodi* code = model.findCode(c.id);
        ASSERT_NE(code, nullptr) << c.id;
        EXPECT_EQ(code->getType(), c.type) << c.id;
        EXPECT_EQ(code->getMemory(), c.memory) << c.id;
        EXPECT_EQ(code->getAddress(), c.address) << c.id;
        EXPECT_EQ(code->getValue(), c.value) << c.id;
        // Nothing has been edited or received since the load, so current and default value must
        // still be the same text.
        EXPECT_EQ(code->getDefaultValue(), c.value) << c.id;
    }
    EXPECT_TRUE(model.findCode("apn")->isLowerCase());
    EXPECT_EQ(model.findCode("opcions")->getBitDescr(5), "Summer time");
    EXPECT_EQ(model.findCode("000")->getKpAddress(), "0001");
    EXPECT_FALSE(model.findCode("000")->isUserCode());
    EXPECT_TRUE(model.findCode("usuari1")->isUserCode());
    EXPECT_FALSE(model.findCode("versio")->isEditable());
    // "sirena" lies in EEPROM just like the editable "nominst", so being editable cannot be worked
    // out from the memory kind alone.
    EXPECT_FALSE(model.findCode("sirena")->isEditable());
    EXPECT_TRUE(model.findCode("nominst")->isEditable());

    // The installer code stands in System and in Users, and is one code.
    CCodi* installer = model.findCode("000");
    EXPECT_EQ(model.getRootGroup().getSubgroup(0)->getCode(0), installer);
    EXPECT_EQ(model.getRootGroup().getSubgroup(7)->getCode(0), installer);
    // Counts by pointer over the model's flat list. Equal pointers in the two groups would not
    // reveal a code entered twice in that list; a count of 2 here would.
    int listed = 0;
    for (int i = 0; i < model.getCodeCount(); ++i) {
        listed += model.getCode(i) == installer ? 1 : 0;
    }
    EXPECT_EQ(listed, 1);
}

TEST(CModelSamples, MainPanelFlashGroups)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(SampleModels + "KX100-2.xml"));
    ASSERT_EQ(model.getFlashGroupCount(), 2);

    CFlashGrup* book = model.findFlashGroup("agenda");
    ASSERT_EQ(book, model.getFlashGroup(0));
    EXPECT_EQ(book->getDescr(), "Phone book");
    EXPECT_EQ(book->getKind(), CFlashGrup::KindTable);
    EXPECT_EQ(book->getElementCount(), 32);
    // 24 bytes fit the two columns checked below: 16 characters of text plus 16 hex digits packed
    // into 8 bytes.
    EXPECT_EQ(book->getBytesPerElement(), 24);
    EXPECT_EQ(book->getAddrBase(), "0800");
    EXPECT_EQ(book->getParent(), &model.getRootGroup());
    ASSERT_EQ(book->getColumnCount(), 2);
    EXPECT_EQ(book->getColumnDescr(1), "Phone number");
    // Row 31 is the last of the 32, so this also exercises the upper end of the index range.
    EXPECT_EQ(book->getColumnText(31, 0), "Free            ");
    EXPECT_EQ(book->getColumnText(31, 1), "FFFFFFFFFFFFFFFF");

    CFlashGrup* web = model.findFlashGroup("web");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->getKind(), CFlashGrup::KindFiles);
    ASSERT_EQ(web->getFileCount(), 2);
    CFitxer* rom = web->findFile("rom");
    ASSERT_NE(rom, nullptr);
    EXPECT_TRUE(rom->isRom());
    EXPECT_EQ(rom->getIndex(), 1);
    EXPECT_EQ(rom->getLong(), 64);
    EXPECT_EQ(rom->getSector(), 0);
    EXPECT_EQ(rom->getDescr(), "Web pages image");
    CFitxer* logo = web->getFile(1);
    EXPECT_FALSE(logo->isRom());
    // The logo's sector equals the ROM file's sector plus its getLong(), 0 + 64.
    EXPECT_EQ(logo->getSector(), 64);
    // Lookup by id is case-sensitive, and an id that is not found gives a null pointer.
    EXPECT_EQ(model.findFlashGroup("Web"), nullptr);
}

TEST(CModelSamples, MainPanelStateMeasuresAndCoverage)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(SampleModels + "KX100-2.xml"));
    CEstat& state = model.getState();
    EXPECT_EQ(model.getZoneCount(), 16);
    EXPECT_EQ(state.getZoneCount(), 16);
    EXPECT_EQ(state.getAreaCount(), 4);
    EXPECT_EQ(state.getWirelessCount(), 16);
    EXPECT_TRUE(state.hasGeneral());
    EXPECT_TRUE(state.hasOutputs());
    EXPECT_TRUE(state.hasAnalog());
    EXPECT_TRUE(state.hasWireless());
    EXPECT_TRUE(state.hasPhoneTest());
    EXPECT_TRUE(state.hasGraphicState());

    ASSERT_EQ(model.getStateRootGroup().getSubgroupCount(), 1);
    CGrup* diagnostics = model.getStateRootGroup().getSubgroup(0);
    EXPECT_EQ(diagnostics->getDescr(), "Diagnostics");
    EXPECT_EQ(diagnostics->getCodeCount(), 2);
    ASSERT_EQ(diagnostics->getSubgroupCount(), 1);
    EXPECT_EQ(diagnostics->getSubgroup(0)->getCode(0)->getBitDescr(2), "Expander");
    EXPECT_NE(model.findCode("operador"), nullptr);

    ASSERT_TRUE(state.hasCoverage());
    CCodi& coverage = state.getCoverageCode();
    EXPECT_EQ(coverage.getDescr(), "GSM coverage");
    EXPECT_EQ(coverage.getType(), CCodi::TypeNibble6);
    EXPECT_EQ(coverage.getAddress(), "0090");
    // The coverage code belongs to the state and is kept out of the model's list, so a loop over
    // getCode() does not reach it.
    for (int i = 0; i < model.getCodeCount(); ++i) {
        EXPECT_NE(model.getCode(i), &coverage);
    }

    // Zone lines A, auxiliary supply, battery, board temperature, then the
    // mains supply as the last analog position.
    const int analogTypes[] = {1, 1, 1, 1, 6, 7, 10, 5};
    ASSERT_EQ(state.getAnalogCount(), 8);
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(state.getAnalog(i), nullptr);
        EXPECT_EQ(state.getAnalog(i)->getType(), analogTypes[i]) << i;
        // In this model the number that findAnalog() looks for and the list position coincide for
        // the 8 measures.
        EXPECT_EQ(state.findAnalog(i), state.getAnalog(i)) << i;
    }
    EXPECT_EQ(state.getAnalog(6)->getDescr(), "Board temperature");
    EXPECT_EQ(state.getAnalog(7)->getUnits(), "V");
    ASSERT_EQ(state.getOutputCount(), 4);
    EXPECT_EQ(state.getOutput(3)->getType(), MeasureOutput);
    EXPECT_EQ(state.getOutput(3)->getIndex(), 3);
    ASSERT_EQ(state.getRelayCount(), 2);
    EXPECT_EQ(state.getRelay(1)->getType(), MeasureRelay);

    // vdd 3.3 reaches the measures: a raw byte of 128 on the mains supply
    // gives 5.4107 x 3.3 / 2.
    state.getAnalog(7)->setRaw(128);
    state.computeAnalogs();
    EXPECT_NEAR(state.getAnalog(7)->getValue(), 5.4107 * 3.3 * 0.5, 1e-4);
}

TEST(CModelSamples, EventRingInEachRecordLayout)
{
    struct Case {
        const char* file;
        int format;
        int capacity;
        int bytesPerEvent;
        bool inMemory;
        const char* address;
    } cases[] = {
        {"KX100-2.xml", EventLogContactIdExtended, 1000, 16, false, "3000"},
        {"KX100-1.xml", EventLogContactId, 250, 8, true, "0600"},
        {"KXE8-1.xml", EventLogCompact, 128, 8, true, "0300"},
    };
    for (const Case& c : cases) {
        CModel model;
        ASSERT_TRUE(model.loadFile(SampleModels + c.file)) << c.file;
        CEvents& events = model.getEvents();
        EXPECT_EQ(events.getFormat(), c.format) << c.file;
        EXPECT_EQ(events.getCapacity(), c.capacity) << c.file;
        EXPECT_EQ(events.getBytesPerEvent(), c.bytesPerEvent) << c.file;
        EXPECT_EQ(events.isInMemory(), c.inMemory) << c.file;
        // The ring's address sits behind a different getter depending on where it is kept: "0600"
        // is read with getAddress() for an in-memory ring, "3000" with getFlashAddress() for the
        // one in flash.
        EXPECT_EQ(c.inMemory ? events.getAddress() : events.getFlashAddress(), c.address) << c.file;
    }
}

TEST(CModelSamples, ExpanderCapabilitiesMeasuresAndSmsAliases)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(SampleModels + "KXE8-1.xml"));
    CEstat& state = model.getState();
    EXPECT_FALSE(state.hasGeneral());
    EXPECT_FALSE(state.hasWireless());
    EXPECT_FALSE(state.hasPhoneTest());
    EXPECT_FALSE(state.hasGraphicState());
    EXPECT_TRUE(state.hasAnalog());
    EXPECT_TRUE(state.hasOutputs());
    EXPECT_FALSE(state.hasCoverage());
    EXPECT_EQ(state.getWirelessCount(), 0);
    EXPECT_EQ(model.getStateRootGroup().getSubgroupCount(), 1);

    // As on the main panel, type 5 comes last although 6 precedes it: the list follows position,
    // not type number.
    const int analogTypes[] = {2, 2, 3, 3, 4, 4, 6, 5};
    ASSERT_EQ(state.getAnalogCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(state.getAnalog(i)->getType(), analogTypes[i]) << i;
    }
    // hasOutputs() is true for this model even though it has no outputs, just two relays, so the
    // flag must not be read as a promise that getOutput(0) exists.
    EXPECT_EQ(state.getOutputCount(), 0);
    EXPECT_EQ(state.getRelayCount(), 2);

    CGrup& root = model.getRootGroup();
    ASSERT_EQ(root.getSubgroupCount(), 3);
    CGrup* sms = root.getSubgroup(2);
    EXPECT_EQ(sms->getDescr(), "Alias SMS");
    ASSERT_EQ(sms->getSubgroupCount(), 2);
    // Group texts are expected exactly as this model gives them: "Zonas" here, where the main
    // panel's alias group says "Zones".
    EXPECT_EQ(sms->getSubgroup(0)->getDescr(), "Zonas");
    EXPECT_EQ(sms->getSubgroup(1)->getDescr(), "Sorties");

    // Loaded while the expander model is still alive, so the two must not share state. This one
    // has the general capability yet no state subgroups at all, a valid result that callers need
    // to handle before asking for subgroup 0.
    CModel older;
    ASSERT_TRUE(older.loadFile(SampleModels + "KX100-1.xml"));
    EXPECT_FALSE(older.getState().hasWireless());
    EXPECT_FALSE(older.getState().hasGraphicState());
    EXPECT_TRUE(older.getState().hasGeneral());
    EXPECT_EQ(older.getStateRootGroup().getSubgroupCount(), 0);
}
