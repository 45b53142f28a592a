/*
 * Checks map elements and the container that owns them. The element tests go from the unset state
 * through the setters' limits to the sharing of image pointers, and the container tests cover map
 * paths, element order, removal by pointer and clearing. The last test loads a real model and
 * follows edits made through the container up to the component's modified flag, clearing that flag
 * between steps so that a mark can come only from the edit under test.
 */
#include "model/CGrafic.h"
#include "model/CModel.h"

#include <gtest/gtest.h>

TEST(CMapElement, NewElementIsUnplacedAndQuiet)
{
    CMapElement e;
    EXPECT_EQ(e.getType(), MapElementNone);
    for (int value : {e.getZone(), e.getArea(), e.getMapNumber(), e.getOutput(), e.getRelay(),
                      e.getPosX(), e.getPosY()})
        EXPECT_EQ(value, -1);
    EXPECT_FALSE(e.getBitmap());
    EXPECT_FALSE(e.getActiveBitmap());
    EXPECT_FALSE(e.isAlarm() || e.isDetecting() || e.isBypassed() || e.isFailure() || e.isActive());
}

TEST(CMapElement, SettersRefuseValuesOutOfRange)
{
    using Setter = bool (CMapElement::*)(int);
    using Getter = int (CMapElement::*)() const;
    // Kind and area count from 1, so 0 is already refused; the others are indexes from 0, where -1
    // is the first bad value.
    struct Case { const char* name; Setter set; Getter get; int refused; int lowest; } cases[] = {
        {"kind", &CMapElement::setType, &CMapElement::getType, 0, 1},
        {"area", &CMapElement::setArea, &CMapElement::getArea, 0, 1},
        {"zone", &CMapElement::setZone, &CMapElement::getZone, -1, 0},
        {"map", &CMapElement::setMapNumber, &CMapElement::getMapNumber, -1, 0},
        {"output", &CMapElement::setOutput, &CMapElement::getOutput, -1, 0},
        {"relay", &CMapElement::setRelay, &CMapElement::getRelay, -1, 0},
        {"x", &CMapElement::setPosX, &CMapElement::getPosX, -1, 0},
        {"y", &CMapElement::setPosY, &CMapElement::getPosY, -1, 0},
    };
    for (const auto& c : cases) {
        CMapElement e;
        // The unset value is read instead of assumed, because kind starts at MapElementNone and
        // the others at -1.
        int start = (e.*c.get)();
        EXPECT_FALSE((e.*c.set)(c.refused)) << c.name;
        EXPECT_EQ((e.*c.get)(), start) << c.name;
        EXPECT_TRUE((e.*c.set)(c.lowest)) << c.name;
        EXPECT_EQ((e.*c.get)(), c.lowest) << c.name;
        // Once set, an index cannot go back to "none".
        EXPECT_FALSE((e.*c.set)(-1)) << c.name;
        EXPECT_EQ((e.*c.get)(), c.lowest) << c.name;
    }

    CMapElement e;
    // Kind has an upper limit as well, which the table above does not probe.
    EXPECT_FALSE(e.setType(10));
    EXPECT_TRUE(e.setType(MapElementRelay));
}

TEST(CMapElement, PositionTakesYOnlyAfterX)
{
    // One element goes through the three calls, so what an earlier call stored is still there. The
    // first fails on x and never stores y = 5; the second stores x = 5 before it fails on y, so a
    // false result can leave the element half moved.
    CMapElement e;
    EXPECT_FALSE(e.setPosition(-1, 5));
    EXPECT_EQ(e.getPosX(), -1);
    EXPECT_EQ(e.getPosY(), -1);

    EXPECT_FALSE(e.setPosition(5, -1));
    EXPECT_EQ(e.getPosX(), 5);
    EXPECT_EQ(e.getPosY(), -1);

    EXPECT_TRUE(e.setPosition(120, 48));
    EXPECT_EQ(e.getPosX(), 120);
    EXPECT_EQ(e.getPosY(), 48);
}

TEST(CMapElement, SharesTheCallersImages)
{
    auto normal = std::make_shared<int>(1);
    auto active = std::make_shared<int>(2);
    {
        CMapElement e;
        EXPECT_TRUE(e.setBitmap(normal));
        // Setting the same image again must not add a reference: the count of 2 below is the
        // caller's pointer plus one held by the element.
        EXPECT_TRUE(e.setBitmap(normal));
        EXPECT_TRUE(e.setActiveBitmap(active));
        EXPECT_EQ(e.getBitmap().get(), normal.get());
        EXPECT_EQ(e.getActiveBitmap().get(), active.get());
        EXPECT_EQ(normal.use_count(), 2);
    }
    // The element released its references and freed nothing of the caller's.
    EXPECT_EQ(normal.use_count(), 1);
    EXPECT_EQ(active.use_count(), 1);
}

TEST(CGrafic, MapFilesExistForMapsZeroToThree)
{
    CGrafic g;
    EXPECT_TRUE(g.setMapFile(0, "ground.gif"));
    // MapCount is 4, so 3 is the last slot. Reading a bad index gives the same empty text as a
    // slot never set.
    EXPECT_TRUE(g.setMapFile(3, "roof.gif"));
    EXPECT_FALSE(g.setMapFile(4, "cellar.gif"));
    EXPECT_FALSE(g.setMapFile(-1, "cellar.gif"));
    EXPECT_EQ(g.getMapFile(0), "ground.gif");
    EXPECT_EQ(g.getMapFile(3), "roof.gif");
    EXPECT_EQ(g.getMapFile(1), "");
    EXPECT_EQ(g.getMapFile(4), "");
    EXPECT_EQ(g.getMapFile(-1), "");
}

TEST(CGrafic, ElementsKeepTheirOrderAndAreRemovedByIdentity)
{
    CGrafic g;
    CGrafic other;
    // Plain pointers remember the identities after ownership has moved to the container. Once an
    // element is removed its pointer may only be compared, not followed.
    CMapElement* placed[3];
    for (auto*& p : placed) {
        auto e = std::make_unique<CMapElement>();
        // The address is taken before the move, which leaves e empty.
        p = e.get();
        EXPECT_TRUE(g.addElement(std::move(e)));
    }
    auto foreign = std::make_unique<CMapElement>();
    CMapElement* foreignPtr = foreign.get();
    other.addElement(std::move(foreign));

    EXPECT_EQ(g.getElementCount(), 3);
    EXPECT_EQ(g.getElement(2), placed[2]);
    EXPECT_EQ(g.getElement(3), nullptr);
    EXPECT_EQ(g.getElement(-1), nullptr);

    EXPECT_FALSE(g.removeElement(foreignPtr));
    EXPECT_FALSE(g.removeElement(nullptr));
    EXPECT_EQ(other.getElementCount(), 1);
    EXPECT_EQ(g.getElementCount(), 3);

    // Removing the middle one of three closes the gap: the third element moves to index 1 and
    // index 2 no longer exists. After index 0 goes as well, the third element is at the front.
    EXPECT_TRUE(g.removeElement(placed[1]));
    EXPECT_EQ(g.getElementCount(), 2);
    EXPECT_EQ(g.getElement(1), placed[2]);
    EXPECT_FALSE(g.removeElementAt(2));
    EXPECT_TRUE(g.removeElementAt(0));
    EXPECT_EQ(g.getElement(0), placed[2]);
}

TEST(CGrafic, ClearEmptiesElementsAndPaths)
{
    CGrafic g;
    g.addElement(std::make_unique<CMapElement>());
    for (int i = 0; i < CGrafic::MapCount; ++i)
        g.setMapFile(i, "plan.gif");
    g.clear();
    EXPECT_EQ(g.getElementCount(), 0);
    for (int i = 0; i < CGrafic::MapCount; ++i)
        EXPECT_EQ(g.getMapFile(i), "");
}

TEST(CGrafic, MapEditsAreUnsavedChangesOfTheComponent)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    // Loading counts as a change, so the flag is cleared to give the edits a clean start.
    model.clearModified();
    CGrafic& grafic = model.getState().getGrafic();

    ASSERT_TRUE(grafic.setMapFile(0, "plan.gif"));
    EXPECT_TRUE(model.isModified());
    model.clearModified();
    EXPECT_FALSE(model.isModified());

    grafic.setMapFile(0, "plan.gif");
    EXPECT_FALSE(model.isModified()) << "the same image again is no change";

    ASSERT_TRUE(grafic.addElement(std::make_unique<CMapElement>()));
    EXPECT_TRUE(model.isModified());
    model.clearModified();

    ASSERT_TRUE(grafic.removeElementAt(0));
    EXPECT_TRUE(model.isModified());
    model.clearModified();

    // An explicit mark reaches the component too, without any path or element having changed.
    grafic.setModified();
    EXPECT_TRUE(model.isModified());
}
