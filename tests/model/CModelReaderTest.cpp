// How a model-definition file is read: the context rule, "last created"
// parenting, shared codes, the lang rule, every section's leaves, and what a
// damaged or hostile file does (it never crashes).

#include "model/CModel.h"

#include "model/CCodi.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CMesura.h"
#include "tests/model/CModelTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Fixtures = std::string(KESTRIN_FIXTURES) + "/models/";

// A model with one group holding the given codes.
std::string oneGroup(const std::string& codes)
{
    // The description stands before the codes on purpose: after a code it would be read as that
    // code's description.
    return inModel("<grup id=\"g\"><descr>G</descr>" + codes + "</grup>");
}

} // namespace

// ---------------------------------------------------------------------------
// Context rule and parenting

TEST(CModelReader, LeavesAreReadByTheLastElementWithChildren)
{
    // When "Late text" is read, codi a has closed but is still the last element with children, so
    // the text goes to the code and not to the group around it. The wrapper becomes the context in
    // turn, and as it is no known element its description is dropped. The second grup then sets a
    // new context.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<grup id=\"g\">"
        "<codi id=\"a\"><tipus>decimal</tipus></codi>"
        "<descr>Late text</descr>"
        "</grup>"
        "<wrapper><descr>Ignored</descr><x><y>1</y></x></wrapper>"
        "<grup id=\"h\"><descr>H</descr><codi id=\"b\"/></grup>")));

    CGrup* g = model.getRootGroup().getSubgroup(0);
    EXPECT_EQ(g->getDescr(), "");
    EXPECT_EQ(model.findCode("a")->getDescr(), "Late text");
    // A self-closing codi is a leaf: it creates no code.
    EXPECT_EQ(model.findCode("b"), nullptr);
    EXPECT_EQ(model.getCodeCount(), 1);
    EXPECT_EQ(model.getRootGroup().getSubgroup(1)->getDescr(), "H");
    // The wrapper's text did not fall back to the model element either.
    EXPECT_EQ(model.getDescr(), "");
}

TEST(CModelReader, CodesJoinTheGroupCreatedLast)
{
    // Closing an element does not step back to its parent. After the intgrup and subgrup have
    // closed, the intgrup is still the group created last, and c2 goes there although it is
    // written directly inside the grup.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<grup id=\"g\"><descr>G</descr>"
        "<subgrup id=\"s\"><descr>S</descr>"
        "<intgrup id=\"i\"><descr>I</descr><codi id=\"c1\"><descr>1</descr></codi></intgrup>"
        "</subgrup>"
        "<codi id=\"c2\"><descr>2</descr></codi>"
        "</grup>")));

    CGrup* g = model.getRootGroup().getSubgroup(0);
    CGrup* s = g->getSubgroup(0);
    CGrup* i = s->getSubgroup(0);
    EXPECT_EQ(s->getParent(), g);
    EXPECT_EQ(i->getParent(), s);
    EXPECT_EQ(g->getCodeCount(), 0);
    // c2 follows the closed subgrup but joins its last intgrup.
    ASSERT_EQ(i->getCodeCount(), 2);
    EXPECT_EQ(i->getCode(1), model.findCode("c2"));
    // The flat list holds the groups of all levels in the order they were created: grup, subgrup,
    // intgrup.
    ASSERT_EQ(model.getGroupCount(), 3);
    EXPECT_EQ(model.getGroup(0), g);
    EXPECT_EQ(model.getGroup(2), i);
}

TEST(CModelReader, OneIdInTwoGroupsIsOneSharedCode)
{
    // The second codi with id x finds the code made by the first and links it into group b as
    // well. It keeps the type nibble2 from the first place and takes the later value, so 22
    // replaces 11 in both groups.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<grup id=\"a\"><descr>A</descr><codi id=\"x\"><tipus>nibble2</tipus><val>11</val></codi></grup>"
        "<grup id=\"b\"><descr>B</descr><codi id=\"x\"><val>22</val></codi></grup>")));

    ASSERT_EQ(model.getCodeCount(), 1);
    CCodi* first = model.getRootGroup().getSubgroup(0)->getCode(0);
    EXPECT_EQ(first, model.getRootGroup().getSubgroup(1)->getCode(0));
    EXPECT_EQ(first->getValue(), "22");
}

TEST(CModelReader, StateGroupsGoToTheStateTreeOnlyInsideEstat)
{
    // The estat element switches new groups to the state tree, and its end switches back, so the
    // last grup joins p under the ordinary root.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<grup id=\"p\"><descr>P</descr><codi id=\"pc\"><descr>p</descr></codi></grup>"
        "<estat><noanalogic/>"
        "<grup id=\"s\"><descr>S</descr><codi id=\"sc\"><tipus>decimal</tipus></codi></grup>"
        "<nosortides/>"
        "<grup-flash id=\"f\"><descr>F</descr></grup-flash>"
        "</estat>"
        "<grup id=\"q\"><descr>Q</descr><codi id=\"qc\"><descr>q</descr></codi></grup>")));

    EXPECT_EQ(model.getRootGroup().getSubgroupCount(), 2);
    ASSERT_EQ(model.getStateRootGroup().getSubgroupCount(), 1);
    EXPECT_EQ(model.getStateRootGroup().getSubgroup(0)->getParent(), &model.getStateRootGroup());
    EXPECT_EQ(model.getRootGroup().getSubgroup(1)->getDescr(), "Q");
    // Codes of state groups are found by id like any other code.
    EXPECT_NE(model.findCode("sc"), nullptr);
    // Capability leaves count only before the first state group.
    EXPECT_FALSE(model.getState().hasAnalog());
    EXPECT_TRUE(model.getState().hasOutputs());
    // A flash group declared inside estat still hangs under the code tree.
    EXPECT_EQ(model.findFlashGroup("f")->getParent(), &model.getRootGroup());
}

// ---------------------------------------------------------------------------
// Group and code leaves

TEST(CModelReader, GroupAttributes)
{
    struct Case {
        const char* attributes;
        bool bits, seguits, norecv, nosend, girat;
        int distancia;
    } cases[] = {
        {"type=\"bits\" caract=\"girat\"", true, false, false, false, true, 0},
        {"caract=\"seguits\" distancia=\"4\"", false, true, false, false, false, 4},
        {"caract=\"norecv\" distancia=\"-3\"", false, false, true, false, false, 0},
        {"caract=\"nosend\" distancia=\"\"", false, false, false, true, false, 0},
        {"caract=\"seguits norecv\"", false, false, false, false, false, 0},
        {"type=\"Bits\" caract=\"Seguits\" distancia=\"x\"", false, false, false, false, false, 0},
    };
    // The attributes are compared whole and with case. "seguits norecv" is therefore one unknown
    // word that sets neither flag, and "Bits" does not count as "bits". A distance that is
    // negative, empty or no number ends up as 0.
    for (const Case& c : cases) {
        CModel model;
        ASSERT_TRUE(loadModelText(model, inModel(std::string("<grup id=\"g\" ") + c.attributes
            + "><descr>G</descr></grup>"))) << c.attributes;
        CGrup* g = model.getRootGroup().getSubgroup(0);
        EXPECT_EQ(g->getId(), "g");
        EXPECT_EQ(g->isBits(), c.bits) << c.attributes;
        EXPECT_EQ(g->isSeguits(), c.seguits) << c.attributes;
        EXPECT_EQ(g->isNoRecv(), c.norecv) << c.attributes;
        EXPECT_EQ(g->isNoSend(), c.nosend) << c.attributes;
        EXPECT_EQ(g->isGirat(), c.girat) << c.attributes;
        EXPECT_EQ(g->getDistancia(), c.distancia) << c.attributes;
    }
}

TEST(CModelReader, LangRuleTakesTheLastEnglishOrUntaggedText)
{
    // Of several texts the last one that is untagged or tagged "en" wins. The untagged panel text
    // replaces the English one before it, and the Spanish one after it is skipped; for code c the
    // Spanish description comes first and is skipped just the same.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<descr lang=\"en\">Panel</descr><descr>Panel untagged</descr><descr lang=\"es\">Central</descr>"
        "<grup id=\"g\"><descr>G</descr>"
        "<subgrup id=\"s\"><descr>S</descr><descr lang=\"fr\">Sous</descr>"
        "<bitdescr bit=\"2\">Two</bitdescr><bitdescr bit=\"2\" lang=\"es\">Dos</bitdescr>"
        "<codi id=\"c\"><tipus>string</tipus><val>Hello</val><val lang=\"es\">Hola</val>"
        "<descr lang=\"es\">Codigo</descr><descr lang=\"en\">Code</descr>"
        "</codi></subgrup></grup>")));

    EXPECT_EQ(model.getDescr(), "Panel untagged");
    CGrup* s = model.getRootGroup().getSubgroup(0)->getSubgroup(0);
    EXPECT_EQ(s->getDescr(), "S");
    // Bit 2 in the file is index 1 here.
    EXPECT_EQ(s->getBitDescr(1), "Two");
    // A string value is padded with spaces to 16 characters, here 5 letters and 11 spaces.
    EXPECT_EQ(model.findCode("c")->getValue(), "Hello           ");
    EXPECT_EQ(model.findCode("c")->getDescr(), "Code");
}

TEST(CModelReader, CodeLeaves)
{
    // The three codes cover different leaves. Code c has good values throughout, r mixes bad
    // values with good ones to show what is refused, and l gives its value before its type.
    CModel model;
    ASSERT_TRUE(loadModelText(model, oneGroup(
        "<codi id=\"c\" caract=\"noedit\">"
        "<tipus>nibble4</tipus><eeprom>01A0</eeprom><offset>3</offset>"
        "<kpaddress usuari=\"1\">0105</kpaddress><val>12</val>"
        "</codi>"
        "<codi id=\"r\"><ram>00zz</ram><ram>0040</ram><offset>-2</offset>"
        "<kpaddress usuari=\"0\">0002</kpaddress><tipus>Nibble2</tipus></codi>"
        "<codi id=\"l\"><val>MiXed</val><tipus>lstring</tipus></codi>")));

    CCodi* c = model.findCode("c");
    EXPECT_EQ(c->getType(), CCodi::TypeNibble4);
    EXPECT_EQ(c->getMemory(), CCodi::MemoryEeprom);
    EXPECT_EQ(c->getAddress(), "01A0");
    EXPECT_EQ(c->getOffset(), 3);
    EXPECT_EQ(c->getKpAddress(), "0105");
    EXPECT_TRUE(c->isUserCode());
    EXPECT_FALSE(c->isEditable());
    // Without an omplir leaf the missing digits of a nibble4 value are filled with F on the right.
    EXPECT_EQ(c->getValue(), "12FF");

    CCodi* r = model.findCode("r");
    EXPECT_EQ(r->getMemory(), CCodi::MemoryRam);
    // "00zz" is not hex and was refused, so the address comes from the second ram leaf.
    EXPECT_EQ(r->getAddress(), "0040");
    // A negative offset leaves 0.
    EXPECT_EQ(r->getOffset(), 0);
    EXPECT_FALSE(r->isUserCode());
    // "Nibble2" with a capital is no known type, so the code stays without one.
    EXPECT_EQ(r->getType(), 0);
    EXPECT_TRUE(r->isEditable());

    CCodi* l = model.findCode("l");
    EXPECT_TRUE(l->isLowerCase());
    // The type arrived after the value and still lowered and padded it, so the order of the two
    // leaves does not matter.
    EXPECT_EQ(l->getValue(), "mixed           ");
}

TEST(CModelReader, FillRuleOfOmplir)
{
    struct Case {
        const char* omplir;
        const char* value;
    } cases[] = {
        {"0", "1200"},
        {"+0", "1200"},
        {"0x", "0012"},
        {"++", "12++"},
        {"abc", "12FF"},
        {"", "12FF"},
    };
    // With 12 as the value, "0" and "+0" add zeros behind it, "0x" puts them in front and "++"
    // adds plus signs. The last two texts are not understood and leave the usual F on the right.
    for (const Case& c : cases) {
        CModel model;
        ASSERT_TRUE(loadModelText(model, oneGroup(std::string("<codi id=\"c\"><tipus>nibble4</tipus><omplir>")
            + c.omplir + "</omplir><val>12</val></codi>")));
        EXPECT_EQ(model.findCode("c")->getValue(), c.value) << "omplir '" << c.omplir << "'";
    }
}

TEST(CModelReader, BitDescriptionsNumberBitsFromOne)
{
    // The file counts bits from 1 to 8 and the code from index 0 to 7. The numbers 0 and 9 are the
    // nearest misses on either side, and the smallest int is tried because subtracting 1 from it
    // would overflow.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<grup id=\"g\"><descr>G</descr><bitdescr bit=\"1\">Ignored in a grup</bitdescr>"
        "<codi id=\"c\"><bitdescr bit=\"1\">First</bitdescr><bitdescr bit=\"8\">Last</bitdescr>"
        "<bitdescr bit=\"0\">Zero</bitdescr><bitdescr bit=\"9\">Nine</bitdescr>"
        "<bitdescr bit=\"-2147483648\">Min</bitdescr><bitdescr>None</bitdescr>"
        "<tipus>bitmask</tipus></codi></grup>")));

    // A grup drops bit descriptions; only a subgrup or a code takes them in these tests.
    EXPECT_EQ(model.getRootGroup().getSubgroup(0)->getBitDescr(0), "");
    CCodi* c = model.findCode("c");
    EXPECT_EQ(c->getBitDescr(0), "First");
    EXPECT_EQ(c->getBitDescr(7), "Last");
    // The refused numbers must not have landed on one of the bits in between.
    for (int bit = 1; bit < 7; ++bit) {
        EXPECT_EQ(c->getBitDescr(bit), "") << bit;
    }
}

TEST(CModelReader, LeafTextIsTakenUntrimmed)
{
    // Lines are joined without their breaks: the indentation of a continued
    // line stays in the text it belongs to, and CR LF files read as LF files.
    CModel model;
    ASSERT_TRUE(loadModelText(model,
        "<model id=\"T1\" versio=\"1\">\r\n"
        "\t<descr>Two\r\n"
        "\t\tlines</descr>\r\n"
        "</model>\r\n"));
    // The line break is gone, CR included, and both tabs of the second line are kept.
    EXPECT_EQ(model.getDescr(), "Two\t\tlines");
}

// ---------------------------------------------------------------------------
// Model leaves, identity and counts

TEST(CModelReader, ZonesAndWirelessEntriesGiveTheWirelessTableInEitherOrder)
{
    // The table size is a product, 8 zones x 4 entries = 32, and can only be worked out once both
    // leaves have been read. Either one may come last.
    for (const char* body : {"<zones>8</zones><vrxzona>4</vrxzona>", "<vrxzona>4</vrxzona><zones>8</zones>"}) {
        CModel model;
        ASSERT_TRUE(loadModelText(model, inModel(std::string(body) + "<arees>3</arees>")));
        EXPECT_EQ(model.getZoneCount(), 8) << body;
        EXPECT_EQ(model.getWirelessPerZone(), 4) << body;
        // The zone count is held by the model and by its live state, and both must follow the
        // leaf.
        EXPECT_EQ(model.getState().getZoneCount(), 8) << body;
        EXPECT_EQ(model.getState().getWirelessCount(), 32) << body;
        EXPECT_EQ(model.getState().getAreaCount(), 3) << body;
    }
}

TEST(CModelReader, CountsFromTheFileAreCheckedBeforeUse)
{
    // Numbers that would build a wireless table of billions of records, or
    // that are no numbers at all, are refused like negative ones.
    CModel model;
    // Good values come first, so the checks below show that each bad leaf left them alone. The
    // cases are a zone count too large for the table, too many entries per zone, a number that
    // does not fit an int, an empty text, a word and negative numbers.
    ASSERT_TRUE(loadModelText(model, inModel(
        "<zones>8</zones><vrxzona>2</vrxzona>"
        "<zones>2147483647</zones><vrxzona>100000</vrxzona><zones>99999999999</zones>"
        "<zones></zones><zones>many</zones><arees>-1</arees><vrxzona>-1</vrxzona>")));
    EXPECT_EQ(model.getZoneCount(), 8);
    EXPECT_EQ(model.getWirelessPerZone(), 2);
    EXPECT_EQ(model.getState().getAreaCount(), 0);
    // A negative entry count rebuilds the table empty, as it always did.
    EXPECT_EQ(model.getState().getWirelessCount(), 0);
}

TEST(CModelReader, ZoneCountBeyondAnyBusIsRefused)
{
    // Without wireless entries no product caps the zone count; the
    // installation file writes one character per zone and bitmap, so a
    // damaged count would make every save of the installation fail.
    CModel model;
    // 4097 is the first count refused and 4096, loaded below, the highest one taken. After the two
    // bad leaves the 24 read first still stands.
    ASSERT_TRUE(loadModelText(model, inModel(
        "<zones>24</zones><zones>2147483647</zones><zones>4097</zones>")));
    EXPECT_EQ(model.getZoneCount(), 24);
    EXPECT_EQ(model.getState().getZoneCount(), 24);

    ASSERT_TRUE(loadModelText(model, inModel("<zones>4096</zones>")));
    EXPECT_EQ(model.getZoneCount(), 4096);
}

TEST(CModelReader, BusAddressesMustBeHex)
{
    CModel model;
    // The address is set before the load to show that it survives when the file's own busdir is
    // refused: G is no hex digit.
    model.setBusDir("0A");
    ASSERT_TRUE(loadModelText(model, inModel(
        "<busdir>1G</busdir><buslocal>0b</buslocal><busremot>x</busremot><busdigital></busdigital>")));
    EXPECT_EQ(model.getBusDir(), "0A");
    // Valid digits are kept as written, without changing their case.
    EXPECT_EQ(model.getBusLocal(), "0b");
    EXPECT_EQ(model.getBusRemote(), "");
    EXPECT_EQ(model.getBusDigital(), "");

    EXPECT_FALSE(model.setBusDir("0x10"));
    EXPECT_EQ(model.getBusDir(), "0A");
    // An empty text is accepted and removes the address, while "0x10" is refused because of its x.
    EXPECT_TRUE(model.setBusDir(""));
    EXPECT_EQ(model.getBusDir(), "");
}

TEST(CModelReader, ModelElementWithoutIdOrVersionKeepsTheFileName)
{
    struct Case {
        const char* element;
        const char* model;
        const char* version;
    } cases[] = {
        {"<model>", "NAMED", "7"},
        {"<model id=\"OWN\">", "OWN", "7"},
        {"<model versio=\"9\">", "NAMED", "9"},
        {"<model id=\"OWN\" versio=\"9\">", "OWN", "9"},
    };
    for (const Case& c : cases) {
        CModel model;
        // The file name supplies id NAMED and version 7. Each attribute of the model element
        // replaces only its own part, so an id without a version still gives version 7.
        ASSERT_TRUE(loadModelText(model, std::string(c.element) + "<descr>D</descr></model>", "NAMED-7.xml"));
        EXPECT_EQ(model.getModelId(), c.model) << c.element;
        EXPECT_EQ(model.getVersion(), c.version) << c.element;
    }
}

// ---------------------------------------------------------------------------
// Flash groups

TEST(CModelReader, FlashTableLeavesAndColumns)
{
    // Columns are filled in while the group is read. The bytes per element and the element count
    // come before them, so the buffer exists when the first column's default arrives and can be
    // copied into the elements.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<grup-flash id=\"t\"><descr>Table</descr><busdir>22</busdir><addrbase>00G0</addrbase>"
        "<addrbase>0400</addrbase><bytes-element>6</bytes-element><elements>10</elements>"
        "<columna><descr>Code</descr><tipus>nibble4</tipus><omplir>00</omplir><val>7</val></columna>"
        "<columna><tipus>sortida</tipus><tipus>lstring</tipus><val>ABCD</val></columna>"
        "</grup-flash>")));

    CFlashGrup* t = model.findFlashGroup("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getDescr(), "Table");
    EXPECT_EQ(t->getBusDir(), "22");
    // "00G0" is not hex, so the second addrbase leaf supplies the address.
    EXPECT_EQ(t->getAddrBase(), "0400");
    EXPECT_EQ(t->getKind(), CFlashGrup::KindTable);
    EXPECT_EQ(t->getElementCount(), 10);
    EXPECT_EQ(t->getBytesPerElement(), 6);
    ASSERT_EQ(t->getColumnCount(), 2);
    EXPECT_EQ(t->getColumnDescr(0), "Code");
    // The omplir text "00" pads in front, so 7 becomes 0007 and not 7000.
    EXPECT_EQ(t->getColumn(0)->getDefaultValue(), "0007");
    // Index 9 is the last of the 10 elements, which shows that the default reached them all the
    // way to the end.
    EXPECT_EQ(t->getColumnText(9, 0), "0007");
    // "sortida" is no column type; lstring is a lower-case string.
    EXPECT_EQ(t->getColumn(1)->getType(), CCodi::TypeString);
    EXPECT_TRUE(t->getColumn(1)->isLowerCase());
    // Lower case and the padding to 16 characters hold for column defaults just as for codes.
    EXPECT_EQ(t->getColumn(1)->getDefaultValue(), "abcd            ");
}

TEST(CModelReader, ColumnDefaultReachesTheElementsOnlyOnceTheBufferExists)
{
    // Here the element count comes too late: a column was the last element with children, so the
    // leaf is read in its context and the group never learns its size. The default stays in the
    // column with no element to go to.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<grup-flash id=\"late\"><bytes-element>2</bytes-element>"
        "<columna><tipus>nibble4</tipus><val>1234</val></columna>"
        "</grup-flash>"
        "<elements>4</elements>")));
    CFlashGrup* late = model.findFlashGroup("late");
    // The elements leaf after the columns is read in the columna context.
    EXPECT_EQ(late->getElementCount(), -1);
    EXPECT_EQ(late->getColumn(0)->getDefaultValue(), "1234");

    CModel second;
    // Each element has 2 bytes, and the 4 hex digits of a nibble4 column fill them completely. The
    // second column would start at byte 2, past the end of its element, so its 1234 is not stored,
    // and reading it gives an empty text.
    ASSERT_TRUE(loadModelText(second, inModel(
        "<grup-flash id=\"g\"><bytes-element>2</bytes-element><elements>4</elements>"
        "<columna><tipus>nibble4</tipus></columna>"
        "<columna><tipus>nibble4</tipus><val>1234</val></columna>"
        "</grup-flash>")));
    CFlashGrup* g = second.findFlashGroup("g");
    // The buffer starts zeroed; the second column lies past its 2-byte
    // element and is never written.
    EXPECT_EQ(g->getColumnText(3, 0), "0000");
    EXPECT_EQ(g->getColumnText(3, 1), "");
}

TEST(CModelReader, FlashFilesAndAGroupThatBecomesAFileList)
{
    // The group starts with columns, and the first fitxer turns it into a file list without
    // removing them.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<grup-flash id=\"f\"><descr>Files</descr>"
        "<columna><descr>a</descr></columna><columna><descr>b</descr></columna>"
        "<fitxer id=\"img\" caract=\"ROM\"><index>3</index><long>16</long><sector>8</sector>"
        "<descr>Image</descr><descr lang=\"es\">Imagen</descr></fitxer>"
        "<fitxer id=\"raw\" caract=\"rom\"><index>-1</index><long>x</long><descr>Raw</descr></fitxer>"
        "</grup-flash>")));

    CFlashGrup* f = model.findFlashGroup("f");
    EXPECT_EQ(f->getKind(), CFlashGrup::KindFiles);
    EXPECT_EQ(f->getColumnCount(), 2);
    ASSERT_EQ(f->getFileCount(), 2);
    CFitxer* img = f->findFile("img");
    EXPECT_TRUE(img->isRom());
    EXPECT_EQ(img->getIndex(), 3);
    EXPECT_EQ(img->getLong(), 16);
    EXPECT_EQ(img->getSector(), 8);
    // Files follow the language rule too, so the later Spanish text is skipped.
    EXPECT_EQ(img->getDescr(), "Image");
    CFitxer* raw = f->findFile("raw");
    // The ROM mark is compared with case, so "rom" does not set it.
    EXPECT_FALSE(raw->isRom());
    // The refused -1 and the unreadable length leave both fields at 0.
    EXPECT_EQ(raw->getIndex(), 0);
    EXPECT_EQ(raw->getLong(), 0);
}

// ---------------------------------------------------------------------------
// State, measures and events

TEST(CModelReader, MeasuresTakeTheTypeOfTheLastKindOpened)
{
    CModel model;
    // The kind opened last gives a mesura its type, even after that kind has closed. The first
    // mesura has no kind yet, and formula "E" is unknown, so both stay MeasureNone; the one after
    // the closed formula "C" is still a zone C measure. Outputs and relays go to lists of their
    // own, and a mesuraAC is a measure by itself.
    ASSERT_TRUE(loadModelText(model, inModel(
        "<mesura><offset>0</offset><descr>Before any kind</descr></mesura>"
        "<tcvzona formula=\"E\"><mesura><offset>1</offset></mesura></tcvzona>"
        "<tcvzona formula=\"C\"><mesura><offset>2</offset></mesura></tcvzona>"
        "<mesura><offset>3</offset><descr>After the kind closed</descr></mesura>"
        "<sortides><mesura formula=\"TEMP\"><offset>0</offset></mesura></sortides>"
        "<reles><mesura><offset>4</offset><unitats lang=\"es\">A</unitats></mesura></reles>"
        "<mesuraAC><offset>-1</offset><offset>9</offset><descr>Mains</descr></mesuraAC>"
        "<tcvmonitor><mesura><offset>x</offset></mesura></tcvmonitor>")));

    CEstat& state = model.getState();
    ASSERT_EQ(state.getAnalogCount(), 6);
    const int types[] = {MeasureNone, MeasureNone, MeasureZoneC, MeasureZoneC, MeasureMonitor};
    // The last 0 belongs to the monitor measure, whose offset "x" is no number.
    const int indexes[] = {0, 1, 2, 3, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(state.getAnalog(i)->getType(), types[i]) << i;
        EXPECT_EQ(state.getAnalog(i)->getIndex(), indexes[i]) << i;
    }
    EXPECT_EQ(state.getAnalog(0)->getDescr(), "Before any kind");
    ASSERT_EQ(state.getOutputCount(), 1);
    // A formula on the mesura itself decides the type, here a temperature among the outputs.
    EXPECT_EQ(state.getOutput(0)->getType(), MeasureTemperature);
    ASSERT_EQ(state.getRelayCount(), 1);
    // Units are taken whatever their language tag, unlike descriptions.
    EXPECT_EQ(state.getRelay(0)->getUnits(), "A");
    // The mains measure comes last in the list although the monitor measure follows it in the
    // file.
    CMesura* supply = state.getAnalog(5);
    EXPECT_EQ(supply->getType(), MeasureSupply);
    // The offset -1 was refused, so the second leaf gives the index.
    EXPECT_EQ(supply->getIndex(), 9);
    EXPECT_EQ(supply->getDescr(), "Mains");
}

TEST(CModelReader, ConverterVoltage)
{
    struct Case {
        const char* text;
        float vdd;
    } cases[] = {
        {"3.3", 3.3f},
        {" 5", 5.0f},
        {"+2.5V", 2.5f},
        {"-1", -1.0f},
        {"nan", -1.0f},
        {"", -1.0f},
        {"1e99", -1.0f},
    };
    // Reading stops after the leading number, so a blank in front and a unit behind do no harm. A
    // negative number, "nan", an empty text and 1e99, which is too large for a float, leave the
    // voltage unknown.
    for (const Case& c : cases) {
        CModel model;
        ASSERT_TRUE(loadModelText(model, inModel(std::string("<analogic><vdd>") + c.text
            + "</vdd></analogic><mesuraAC><offset>0</offset></mesuraAC>")));
        // The converter voltage shows through the supply measure: 256 x vdd / 256.
        CEstat& state = model.getState();
        // Raw 0 separates the two outcomes: with a known vdd the supply measure would give 0,
        // without one it gives -1.
        state.getAnalog(0)->setRaw(0);
        state.computeAnalogs();
        if (c.vdd < 0) {
            EXPECT_FLOAT_EQ(state.getAnalog(0)->getValue(), -1.0f) << c.text;
        } else {
            state.getAnalog(0)->setRaw(128);
            state.computeAnalogs();
            // Raw 128 is half the range, so 3.3 V gives 5.4107 x 3.3 / 2, about 8.93.
            EXPECT_NEAR(state.getAnalog(0)->getValue(), 5.4107 * c.vdd / 2, 1e-4) << c.text;
        }
    }
}

TEST(CModelReader, CoverageLeavesDefineTheCoverageCode)
{
    // The cobertura element makes the coverage code the context, and it stays so after it has
    // closed. The later description therefore goes to the coverage code and neither to the model
    // nor to code c.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<grup id=\"g\"><descr>G</descr><codi id=\"c\"><descr>c</descr></codi></grup>"
        "<cobertura><tipus>nibble6</tipus><eeprom>0090</eeprom><descr>Coverage</descr><val>0000FF</val></cobertura>"
        "<descr>Still the coverage code</descr>")));

    ASSERT_TRUE(model.getState().hasCoverage());
    CCodi& coverage = model.getState().getCoverageCode();
    EXPECT_EQ(coverage.getType(), CCodi::TypeNibble6);
    EXPECT_EQ(coverage.getMemory(), CCodi::MemoryEeprom);
    EXPECT_EQ(coverage.getDescr(), "Still the coverage code");
    // The level is the hex value 0000FF read as a number.
    EXPECT_EQ(model.getState().getCoverageLevel(), 255);
    // The coverage code is kept apart: it is in no group and does not count among the model's
    // codes.
    EXPECT_EQ(model.getCodeCount(), 1);
    EXPECT_EQ(model.findCode("c")->getDescr(), "c");
    EXPECT_EQ(model.getRootGroup().getSubgroup(0)->getCodeCount(), 1);
}

TEST(CModelReader, EventsLeaves)
{
    struct Case {
        const char* body;
        int format;
        int capacity;
        int bytes;
        bool inMemory;
    } cases[] = {
        {"<address>0400</address><flash>2000</flash><tipus>vx5ev_cid</tipus>", 2, -1, -1, false},
        {"<flash>2000</flash><address>0400</address><tipus>contactid-extended</tipus>", 3, -1, -1, true},
        {"<maxevents>250</maxevents><bytesevent>8</bytesevent><tipus>vx5ev</tipus>", 1, 250, 8, false},
        {"<maxevents>-1</maxevents><bytesevent>x</bytesevent><tipus>VX5EV</tipus>", 0, -1, -1, false},
    };
    // Whichever of address and flash comes last decides where the log lies: address last means in
    // memory, flash last means not. Format names respect case, so "VX5EV" gives format 0, and a
    // capacity or event size that is negative or no number stays at -1.
    for (const Case& c : cases) {
        CModel model;
        ASSERT_TRUE(loadModelText(model, inModel(std::string("<events>") + c.body + "</events>")));
        CEvents& events = model.getEvents();
        EXPECT_EQ(events.getFormat(), c.format) << c.body;
        EXPECT_EQ(events.getCapacity(), c.capacity) << c.body;
        EXPECT_EQ(events.getBytesPerEvent(), c.bytes) << c.body;
        EXPECT_EQ(events.isInMemory(), c.inMemory) << c.body;
    }
}

// ---------------------------------------------------------------------------
// Damaged and hostile files

TEST(CModelReader, ElementsWithoutTheirParentCreateNothing)
{
    // Every section here that needs a parent comes before one exists: a code without a group, a
    // subgrup and an intgrup without the level above, a column and a file without a flash group.
    // They must vanish with all their content instead of hanging on whatever came before.
    CModel model;
    ASSERT_TRUE(loadModelText(model, inModel(
        "<codi id=\"early\"><tipus>decimal</tipus><val>5</val></codi>"
        "<subgrup id=\"s\"><descr>Orphan</descr><codi id=\"sc\"><descr>x</descr></codi></subgrup>"
        "<intgrup id=\"i\"><descr>Orphan</descr></intgrup>"
        "<columna><descr>c</descr><tipus>nibble4</tipus><val>1</val></columna>"
        "<fitxer id=\"f\"><index>1</index><descr>f</descr></fitxer>"
        "<grup id=\"g\"><descr>G</descr>"
        "<intgrup id=\"i2\"><descr>No subgrup yet</descr><codi id=\"ic\"><descr>y</descr></codi></intgrup>"
        "</grup>"
        "<estat><subgrup id=\"s2\"><descr>No state grup yet</descr></subgrup></estat>")));

    // Even code ic is missing, although grup g is open around it: a refused intgrup takes its
    // codes with it.
    EXPECT_EQ(model.getCodeCount(), 0);
    EXPECT_EQ(model.getFlashGroupCount(), 0);
    ASSERT_EQ(model.getGroupCount(), 1);
    // The refused intgrup's description did not overwrite the one of its grup.
    EXPECT_EQ(model.getRootGroup().getSubgroup(0)->getDescr(), "G");
    EXPECT_EQ(model.getRootGroup().getSubgroup(0)->getSubgroupCount(), 0);
    // Inside estat a subgrup needs a state group. The ordinary grup g read before it does not
    // serve as one.
    EXPECT_EQ(model.getStateRootGroup().getSubgroupCount(), 0);
}

TEST(CModelReader, HostileFixturesLoadOrFailWithoutHarm)
{
    struct Case {
        const char* file;
        bool loads;
    } cases[] = {
        {"HUGE-1.xml", true},
        {"NESTED-1.xml", false},
        {"TRUNCATED-1.xml", false},
    };
    // A file with oversized numbers is still a well-formed model and loads; too deep nesting and a
    // cut-off end make the load itself fail.
    for (const Case& c : cases) {
        CModel model;
        EXPECT_EQ(model.loadFile(Fixtures + c.file), c.loads) << c.file;
    }

    CModel model;
    ASSERT_TRUE(model.loadFile(Fixtures + "HUGE-1.xml"));
    CFlashGrup* table = model.findFlashGroup("huge");
    ASSERT_NE(table, nullptr);
    // The flash group exists, but no buffer was made for its size. Readers must be ready for a
    // null element and an empty cell text in a model that loaded well.
    EXPECT_EQ(table->getElementData(0), nullptr);
    EXPECT_EQ(table->getColumnText(0, 0), "");
    EXPECT_LE(model.getState().getWirelessCount(), CEstat::MaxWirelessDevices);
}

// Frames carry 13 bits of an address and an offset byte: a code placed beyond
// them would be written over another code's bytes, so the model is refused,
// naming the code.
TEST(CModelReader, ACodeBeyondThePanelMemoryTheFramesReachRefusesTheModel)
{
    // Builds the leaves of one code with a fixed id and description, so that the expected messages
    // can name it.
    auto code = [](const std::string& leaves) {
        return "<codi id=\"far\"><descr>Far code</descr>" + leaves + "</codi>";
    };
    // Builds a block group whose codes lie 4 bytes apart, with a place given only for the first.
    // From 1FF0 the fourth code starts at 1FFC and still fits; the fifth starts at 1FF0 + 16 =
    // 2000, the first address out of reach.
    auto block = [](int codes, const std::string& first = "<eeprom>1FF0</eeprom>") {
        std::string text = "<grup id=\"b\" caract=\"seguits\" distancia=\"4\"><descr>B</descr>";
        for (int k = 0; k < codes; ++k)
            text += "<codi id=\"b" + std::to_string(k) + "\"><descr>Block code " + std::to_string(k) +
                    "</descr><tipus>nibble4</tipus>" + (k == 0 ? first : "") + "</codi>";
        return inModel(text + "</grup>");
    };
    // The two halves of the message are shared by the cases. Between them comes the place as the
    // file gives it, with the offset added only when there is one.
    const std::string far = "Code Far code (far) lies at ";
    const std::string reach = ", beyond the panel memory the frames reach (addresses 0000 to 1FFF, offsets up to 255)";
    struct Case {
        const char* name;
        std::string model;
        // Empty when the model loads.
        std::string error;
    } cases[] = {
        {"last byte of EEPROM", oneGroup(code("<tipus>bitmask</tipus><eeprom>1FFF</eeprom>")), ""},
        {"text ending at the last byte", oneGroup(code("<tipus>string</tipus><eeprom>1FF0</eeprom>")), ""},
        {"two bytes from the last one", oneGroup(code("<tipus>nibble4</tipus><eeprom>1FFF</eeprom>")),
         far + "EEPROM 1FFF" + reach},
        {"EEPROM 4000", oneGroup(code("<tipus>string</tipus><eeprom>4000</eeprom>")), far + "EEPROM 4000" + reach},
        {"RAM 2000", oneGroup(code("<tipus>decimal</tipus><ram>2000</ram>")), far + "RAM 2000" + reach},
        {"offset past the last byte", oneGroup(code("<tipus>decimal</tipus><eeprom>1F01</eeprom><offset>255</offset>")),
         far + "EEPROM 1F01 + offset 255" + reach},
        {"address of five digits", oneGroup(code("<tipus>decimal</tipus><eeprom>00100</eeprom>")),
         far + "EEPROM 00100" + reach},
        {"largest offset", oneGroup(code("<tipus>decimal</tipus><eeprom>0100</eeprom><offset>255</offset>")), ""},
        {"offset of a second write past a byte",
         oneGroup(code("<tipus>string</tipus><eeprom>0100</eeprom><offset>248</offset>")),
         far + "EEPROM 0100 + offset 248" + reach},
        {"offset of a code the panel places", oneGroup(code("<kpaddress>0012</kpaddress><offset>256</offset>")),
         far + "offset 256" + reach},
        {"block ending at the last byte", block(4), ""},
        {"block code past the last byte", block(5),
         "Code Block code 4 (b4) lies at EEPROM 2000" + reach},
        // A RAM write carries its address and, in a byte of its own, the
        // offset the panel adds: only the address must fit.
        {"RAM code the panel's offset carries past the last byte",
         oneGroup(code("<tipus>decimal</tipus><ram>1FF0</ram><offset>32</offset>")), ""},
        {"RAM text at the last address", oneGroup(code("<tipus>string</tipus><ram>1FFF</ram>")), ""},
        {"RAM offset of a second write past a byte",
         oneGroup(code("<tipus>string</tipus><ram>0100</ram><offset>248</offset>")),
         far + "RAM 0100 + offset 248" + reach},
        {"RAM block whose chunks the panel places past the last byte", block(5, "<ram>1FF0</ram>"), ""},
        // A block lies where its first code lies: a code the panel places
        // gives the block its place; without address or keypad address it
        // has none.
        {"block whose first code the panel places", block(5, "<kpaddress>0048</kpaddress>"), ""},
        {"block whose first code has no place", block(4, ""),
         "Block group B has no place in the panel memory: its first code Block code 0 (b0) has neither an "
         "address nor a keypad address"},
    };
    // What counts is the last byte written and not the start: a string takes 16 bytes, so 1FF0
    // just fits, while the 2 bytes of a nibble4 code at 1FFF run over. In EEPROM the offset is
    // added to the address, so 1F01 + 255 = 2000 is too far. A string at offset 248 fails because
    // its second write of 8 bytes further on would need offset 256. The address 00100 is refused
    // for its five digits, though its value is small.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModel model;
        EXPECT_EQ(loadModelText(model, c.model), c.error.empty());
        // The message is checked for the good cases too: a model that loads must leave it empty.
        EXPECT_EQ(model.getLoadError(), c.error);
    }
}

// ---------------------------------------------------------------------------
// Loading, clearing and lookup

TEST(CModel, LoadRefusesAnIncompleteNameOrAMissingFile)
{
    CModel model;
    model.setModelId("KX100");
    // load() needs both the id and the version to build the file name. First the version is
    // missing, then the id.
    EXPECT_FALSE(model.load());
    model.setVersion("99");
    model.setModelId("");
    EXPECT_FALSE(model.load());

    ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KXE8-1.xml"));
    // The count is remembered so that the failed load below can be seen to leave the loaded model
    // untouched.
    int codes = model.getCodeCount();
    EXPECT_FALSE(model.loadFile(Fixtures + "MISSING-1.xml"));
    EXPECT_EQ(model.getCodeCount(), codes);
    EXPECT_EQ(model.getModelId(), "KXE8");

    CModel empty;
    // An empty text and one without any element are no models.
    EXPECT_FALSE(loadModelText(empty, ""));
    EXPECT_FALSE(loadModelText(empty, "no element at all"));
}

TEST(CModel, LoadingAgainStartsFromACleanModel)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    // Both pointers are set to something other than 0, so that values left over from the first
    // model would show below.
    model.getEvents().setReadPointer(77);
    model.getState().setEventPointer(12);

    ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KXE8-1.xml"));
    EXPECT_EQ(model.getModelId(), "KXE8");
    EXPECT_EQ(model.getFlashGroupCount(), 0);
    // This code belongs to the first model. Finding it here would mean that the id index had
    // outlived the codes it points to.
    EXPECT_EQ(model.findCode("000"), nullptr);
    EXPECT_EQ(model.getRootGroup().getSubgroupCount(), 3);
    EXPECT_EQ(model.getStateRootGroup().getSubgroupCount(), 1);
    EXPECT_EQ(model.getState().getAnalogCount(), 8);
    EXPECT_EQ(model.getState().getOutputCount(), 0);
    EXPECT_FALSE(model.getState().hasCoverage());
    EXPECT_EQ(model.getState().getEventPointer(), 0);
    EXPECT_EQ(model.getEvents().getReadPointer(), 0);
    EXPECT_EQ(model.getEvents().getFormat(), EventLogCompact);

    // A reload of the same model gives the same component, not a doubled one.
    CModel once;
    ASSERT_TRUE(once.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    CModel twice;
    ASSERT_TRUE(twice.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    ASSERT_TRUE(twice.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    // Loading over the same model is the sharpest test: if any list were not emptied first, its
    // entries would appear twice, or codes with known ids would be linked into old groups.
    EXPECT_EQ(twice.getCodeCount(), once.getCodeCount());
    EXPECT_EQ(twice.getGroupCount(), once.getGroupCount());
    EXPECT_EQ(twice.getState().getAnalogCount(), 8);
    EXPECT_EQ(twice.getState().getOutputCount(), 4);
    EXPECT_EQ(twice.getRootGroup().getSubgroupCount(), 9);
    EXPECT_EQ(twice.getFlashGroupCount(), 2);
}

TEST(CModel, ClearKeepsOnlyTheBusAddresses)
{
    CModel model;
    model.setComponentId("0");
    // This address does not last: the model file brings its own, and the load replaces 05 with 01.
    // That 01 is what clear() keeps.
    model.setBusDir("05");
    ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    model.getEvents().setReadPointer(300);
    // The coverage code belongs to the state and not to the code list, so clear() has to reset it
    // separately. The value makes sure there is something to reset.
    model.getState().getCoverageCode().setValue("123456");

    model.clear();
    EXPECT_EQ(model.getBusDir(), "01");
    EXPECT_EQ(model.getBusLocal(), "00");
    EXPECT_EQ(model.getComponentId(), "");
    EXPECT_EQ(model.getModelId(), "");
    EXPECT_EQ(model.getVersion(), "");
    EXPECT_EQ(model.getDescr(), "");
    EXPECT_EQ(model.getCodeCount(), 0);
    EXPECT_EQ(model.getGroupCount(), 0);
    EXPECT_EQ(model.getFlashGroupCount(), 0);
    EXPECT_EQ(model.getRootGroup().getSubgroupCount(), 0);
    EXPECT_EQ(model.getStateRootGroup().getSubgroupCount(), 0);
    EXPECT_EQ(model.getZoneCount(), 0);
    // The list of codes and the lookup by id must be emptied together, or the lookup would return
    // codes that no longer exist.
    EXPECT_EQ(model.findCode("000"), nullptr);

    // Events and live state are as a new component's: no ring layout, no
    // read pointer, a 16-zone record without coverage.
    CModel fresh;
    EXPECT_EQ(model.getEvents().getReadPointer(), 0);
    EXPECT_EQ(model.getEvents().getCapacity(), fresh.getEvents().getCapacity());
    EXPECT_EQ(model.getEvents().getFormat(), fresh.getEvents().getFormat());
    EXPECT_EQ(model.getEvents().getFlashAddress(), "");
    EXPECT_EQ(model.getState().getZoneCount(), CModel::DefaultZoneCount);
    EXPECT_EQ(model.getState().getAnalogCount(), 0);
    EXPECT_EQ(model.getState().getWirelessCount(), 0);
    EXPECT_FALSE(model.getState().hasCoverage());
    EXPECT_EQ(model.getState().getCoverageCode().getValue(), "");
    EXPECT_EQ(model.getState().getCoverageCode().getType(), 0);

    // The cleared component loads again as new.
    model.setModelId("KXE8");
    // Clearing must leave the component usable, with both root groups ready to take subgroups
    // again.
    EXPECT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KXE8-1.xml"));
    EXPECT_EQ(model.getRootGroup().getSubgroupCount(), 3);
}

TEST(CModel, LookupIsExactAndIndexesOutOfRangeGiveNothing)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    EXPECT_NE(model.findCode("opcions"), nullptr);
    EXPECT_EQ(model.findCode("Opcions"), nullptr);
    // No trimming takes place and case counts, so ids have to be passed exactly as the file writes
    // them.
    EXPECT_EQ(model.findCode("opcions "), nullptr);
    EXPECT_EQ(model.findCode(""), nullptr);

    // The index gives what a walk of the list from the start gives.
    for (int i = 0; i < model.getCodeCount(); ++i) {
        // The same object must come back, not just a code with an equal id.
        EXPECT_EQ(model.findCode(model.getCode(i)->getId()), model.getCode(i));
    }
    EXPECT_EQ(model.getCode(-1), nullptr);
    EXPECT_EQ(model.getCode(model.getCodeCount()), nullptr);
    EXPECT_EQ(model.getFlashGroup(-1), nullptr);
    // The model has two flash groups, so 2 is the first index past the end.
    EXPECT_EQ(model.getFlashGroup(2), nullptr);
    EXPECT_EQ(model.getGroup(model.getGroupCount()), nullptr);
}

TEST(CModel, ModifiedCoversEverythingTheInstallationSaves)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    // The model's values count as changes until the installation is saved or
    // opened and clears them.
    EXPECT_TRUE(model.isModified());

    // The lambdas capture nothing and so convert to plain function pointers. Each one makes a
    // single edit in a different part of the model.
    struct Edit {
        const char* what;
        void (*apply)(CModel&);
    } edits[] = {
        {"code", [](CModel& m) { m.findCode("tentrada")->setValue("45"); }},
        {"state code", [](CModel& m) { m.findCode("operador")->setValue("Net"); }},
        {"flash cell", [](CModel& m) { m.findFlashGroup("agenda")->setColumnValue(0, 0, "Home"); }},
        {"flash file", [](CModel& m) { m.findFlashGroup("web")->getFile(0)->setFileName("/tmp/web.rom"); }},
        {"reset to default", [](CModel& m) {
             m.findCode("idioma")->setValue("02");
             m.clearModified();
             // The mark from setting "02" has been cleared, so only the reset itself can set it
             // again.
             m.findCode("idioma")->resetToDefault();
         }},
    };
    for (const Edit& edit : edits) {
        // Clearing before every edit keeps a mark left by the one before from hiding an edit that
        // fails to report itself.
        model.clearModified();
        ASSERT_FALSE(model.isModified()) << edit.what;
        edit.apply(model);
        EXPECT_TRUE(model.isModified()) << edit.what;
    }

    // The coverage code is not saved with the installation.
    model.clearModified();
    // The value does change here, but nothing that gets saved is affected, so the component must
    // not ask for saving.
    model.getState().getCoverageCode().setValue("112233");
    EXPECT_FALSE(model.isModified());
}

TEST(CModel, StatusBytesReachTheLiveState)
{
    CModel model;
    const uint8_t block[10] = {0x01, 0, 0x80, 0, 0, 0, 0x05, 0x84, 0, 0};
    // No file is loaded: a new component already has a 16-zone state that takes a block of 10
    // bytes. The value 0x05 in the seventh byte comes back as the area state.
    EXPECT_TRUE(model.setStatusBytes(block, sizeof block));
    EXPECT_TRUE(model.getState().isZoneDetected(0));
    EXPECT_TRUE(model.getState().isZoneDetected(15));
    EXPECT_EQ(model.getState().getAreaState(), 0x05);
    // One byte short is refused.
    EXPECT_FALSE(model.setStatusBytes(block, 9));
}

TEST(CModelReader, ResetValuesGiveTheDefaultsAsTheLoadNormalisedThem)
{
    // The value's leaf may come before or after its type: either way the
    // default is what the load made of it, so resetting changes nothing.
    CModel model;
    // Three codes give the value first, the last one gives its type first. Code hex starts as 7
    // and becomes 7F once its type is known, and its default must change along with it.
    ASSERT_TRUE(loadModelText(model, oneGroup(
        "<codi id=\"hex\"><val>7</val><tipus>nibble2</tipus></codi>"
        "<codi id=\"name\"><val>Front DOOR</val><tipus>lstring</tipus></codi>"
        "<codi id=\"time\"><val>9:15</val><tipus>horaquart</tipus></codi>"
        "<codi id=\"after\"><tipus>nibble4</tipus><val>12</val></codi>")));
    const std::pair<const char*, std::string> loaded[] = {
        {"hex", "7F"}, {"name", "front door" + std::string(6, ' ')}, {"time", "9:15"}, {"after", "12FF"}};
    for (const auto& [id, value] : loaded) {
        CCodi* code = model.findCode(id);
        ASSERT_NE(code, nullptr) << id;
        EXPECT_EQ(code->getValue(), value) << id;
        // If the default had stayed as written, a reset would put back 7 instead of 7F.
        EXPECT_EQ(code->getDefaultValue(), value) << id;
    }
    // The marks of the load are removed, so that the last check sees only what the reset does.
    model.clearModified();
    CGrup* group = model.getRootGroup().getSubgroup(0);
    ASSERT_TRUE(group->resetToDefaults());
    for (const auto& [id, value] : loaded)
        EXPECT_EQ(model.findCode(id)->getValue(), value) << id;
    // The reset wrote back the values already there, and an equal value is no change.
    EXPECT_FALSE(model.isModified());
}
