/*
 * Drives an installation in memory: a main panel, a list of further components, the client data, a
 * path, an error text and a modified flag. Components are built from model files found relative to
 * the current folder, so a test that needs one first makes a WorkingFolder. The tests then watch
 * the return value, the error text and the modified flag together, because a refused call can
 * still leave one of them changed.
 */
#include "document/CInstalacio.h"

#include "tests/document/SampleSites.h"
#include "tests/document/TempDir.h"
#include "tests/platform/HugeFile.h"

#include <gtest/gtest.h>

TEST(CInstalacio, ANewInstallationIsEmptyAndUnmodified)
{
    CInstalacio site;
    EXPECT_EQ(0, site.getComponentCount());
    EXPECT_EQ(nullptr, site.getComponent(0));
    EXPECT_EQ("", site.getMainComponent().getComponentId());
    EXPECT_EQ("", site.getPath());
    EXPECT_EQ("", site.getError());
    EXPECT_TRUE(site.isOk());
    EXPECT_FALSE(site.isModified());
    EXPECT_EQ(19200, site.getDades().getBaudrate());
}

TEST(CInstalacio, ClearEmptiesEverythingButTheTrace)
{
    WorkingFolder folder(dataFolder());
    CInstalacio site;
    ASSERT_TRUE(site.setMainComponent("0", "KX100", "2", "1"));
    for (const char* id : {"10", "11", "12"})
        ASSERT_GE(site.addComponent(id, "KXE8", "1"), 0);
    site.setPath("/x.qvi");
    site.getDades().setNomClient("c");
    // Position 9 is past the three components just added; the refusal leaves an error text for
    // clear() to remove.
    site.removeComponent(9);
    ASSERT_EQ("Out of range", site.getError());

    site.clear();
    EXPECT_EQ(0, site.getComponentCount());
    EXPECT_EQ("", site.getPath());
    EXPECT_EQ("", site.getError());
    EXPECT_EQ("", site.getDades().getNomClient());
    EXPECT_EQ("", site.getMainComponent().getModelId());
    EXPECT_EQ(0, site.getMainComponent().getCodeCount());
    EXPECT_TRUE(site.isOk());
    EXPECT_FALSE(site.isModified());
}

TEST(CInstalacio, AccessCodesFallBackToTheFactoryCodes)
{
    WorkingFolder folder(dataFolder());
    CInstalacio site;
    ASSERT_TRUE(site.setMainComponent("0", "KXE8", "1", "10"));
    EXPECT_EQ("7392", site.getInstallerCode());
    EXPECT_EQ("5E8C", site.getCraLinkCode());

    site.clear();
    ASSERT_TRUE(site.setMainComponent("0", "KX100", "1", "1"));
    EXPECT_EQ("1234", site.getInstallerCode());
    EXPECT_EQ("4D21", site.getCraLinkCode());
    // Once the panel has its code 000, the installer code follows it. The comparison is with the
    // stored value and not with "0", as a code may keep its text in another form than it was
    // given.
    site.getMainComponent().findCode("000")->setValue("0");
    EXPECT_EQ(site.getMainComponent().findCode("000")->getValue(), site.getInstallerCode());

    // Further components never lend their codes.
    site.clear();
    ASSERT_TRUE(site.setMainComponent("0", "KXE8", "1", "10"));
    ASSERT_EQ(0, site.addComponent("1", "KX100", "1"));
    EXPECT_EQ("7392", site.getInstallerCode());
}

TEST(CInstalacio, SetMainComponentStopsAtTheFirstRefusal)
{
    WorkingFolder folder(dataFolder());
    CInstalacio site;
    // What remains shows the order of the steps: "G1" is refused after the model id is stored but
    // before any code is loaded, and the flag is still clear. With the unknown model below the
    // flag is already set when the call fails, so only the return value tells success.
    EXPECT_FALSE(site.setMainComponent("0", "KX100", "2", "G1"));
    EXPECT_FALSE(site.isModified());
    EXPECT_EQ("KX100", site.getMainComponent().getModelId());
    EXPECT_EQ(0, site.getMainComponent().getCodeCount());

    EXPECT_FALSE(site.setMainComponent("0", "NOPE", "1", "1"));
    EXPECT_TRUE(site.isModified());
    EXPECT_EQ("Can not create model: NOPE-1", site.getError());
}

// A model file past the limit is refused from its size: the component is
// not made, and the installer is told why.
TEST(CInstalacio, AModelFileLargerThanAnyModelIsRefusedUnread)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path("models"));
    ASSERT_TRUE(makeHugeFile(dir.path("models/HUGE-1.xml"), JustTooLarge, "<model id=\"HUGE\" versio=\"1\">"));
    WorkingFolder folder(dir.path(""));
    CInstalacio site;
    EXPECT_FALSE(site.setMainComponent("0", "HUGE", "1", "1"));
    EXPECT_EQ("Can not create model: HUGE-1\nI couldn't open file for read: \nmodels/HUGE-1.xml\n"
              "The file is larger than 64 MB: no file of its kind is that large",
              site.getError());
    EXPECT_EQ(0, site.getMainComponent().getCodeCount());
}

TEST(CInstalacio, ComponentsAreAddedFoundAndRemovedByPosition)
{
    WorkingFolder folder(dataFolder());
    CInstalacio site;
    ASSERT_TRUE(site.setMainComponent("0", "KX100", "2", "1"));
    // Setting the main panel marks the installation modified; without this the checks below could
    // not tell whether a failed add did.
    site.clearModified();

    EXPECT_EQ(-1, site.addComponent("10", "NOPE", "1"));
    EXPECT_EQ(-1, site.addComponent("10", "KXE8", ""));
    EXPECT_EQ(0, site.getComponentCount());
    EXPECT_FALSE(site.isModified());

    ASSERT_EQ(0, site.addComponent("10", "KXE8", "1"));
    // A repeated id is accepted: the result is the new position, 0 and then 1.
    ASSERT_EQ(1, site.addComponent("10", "KXE8", "1"));
    EXPECT_TRUE(site.isModified());
    site.clearModified();

    const std::string modelAddress = site.getComponent(1)->getBusDir();
    // Id "0" belongs to the main panel, and this call looks only among the further components.
    EXPECT_FALSE(site.setComponentBusDir("0", "2"));
    EXPECT_FALSE(site.isModified());
    // Both components have id "10": the first match gets the new address and the second keeps the
    // one from its model.
    EXPECT_TRUE(site.setComponentBusDir("10", "2B"));
    EXPECT_EQ("2B", site.getComponent(0)->getBusDir());
    EXPECT_EQ(modelAddress, site.getComponent(1)->getBusDir());
    site.clearModified();
    // The component is found, so the flag is set even though "ZZ" is refused and the address stays
    // "2B".
    EXPECT_FALSE(site.setComponentBusDir("10", "ZZ"));
    EXPECT_EQ("2B", site.getComponent(0)->getBusDir());
    EXPECT_TRUE(site.isModified());

    site.clearModified();
    // With two components the positions are 0 and 1; these are the nearest ones outside on either
    // side.
    for (int bad : {-1, 2}) {
        EXPECT_FALSE(site.removeComponent(bad));
        EXPECT_EQ("Out of range", site.getError());
    }
    EXPECT_EQ(2, site.getComponentCount());
    EXPECT_FALSE(site.isModified());
    // Removing position 0 moves the second component down without making it anew, so a pointer
    // taken earlier still names it.
    CModel* second = site.getComponent(1);
    EXPECT_TRUE(site.removeComponent(0));
    EXPECT_EQ(second, site.getComponent(0));
    EXPECT_TRUE(site.isModified());
}

TEST(CInstalacio, ModifiedFollowsTheDataAndTheCodesOfEveryComponent)
{
    WorkingFolder folder(dataFolder());
    CInstalacio site;
    ASSERT_TRUE(site.setMainComponent("0", "KX100", "2", "1"));
    ASSERT_EQ(0, site.addComponent("10", "KXE8", "1"));
    site.clearModified();
    EXPECT_FALSE(site.isModified());

    // The data form edits the record in place: a change is the
    // installation's, the same value is none.
    site.getDades().setNomClient("edited in the form");
    EXPECT_TRUE(site.isModified());
    site.clearModified();
    site.getDades().setNomClient("edited in the form");
    EXPECT_FALSE(site.isModified());

    // The code is changed directly, not through the installation, so isModified() has to ask the
    // components, and clearModified() has to reach down to their codes.
    site.getComponent(0)->findCode("eretard")->setValue("9");
    EXPECT_TRUE(site.isModified());
    site.clearModified();
    EXPECT_FALSE(site.isModified());

    CDades data;
    data.setNomInstal("x");
    site.setDades(data);
    EXPECT_TRUE(site.isModified());
    EXPECT_EQ("x", site.getDades().getNomInstal());
}

TEST(CInstalacio, ConnectionShortcutsReadTheClientData)
{
    // No component is made here, so no models folder is needed.
    CInstalacio site;
    site.getDades().setTelfConexio("931");
    site.getDades().setTelfConexioCSD("600");
    site.getDades().setCallback(true);
    site.getDades().setTipusConexio(3);
    EXPECT_EQ("931", site.getTelfConexio());
    EXPECT_EQ("600", site.getTelfConexioCSD());
    EXPECT_TRUE(site.getCallback());
    EXPECT_EQ(3, site.getTipusConexio());
}
