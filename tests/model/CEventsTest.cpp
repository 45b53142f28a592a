/*
 * Covers what an event list remembers between downloads: the layout of the ring, the read pointer
 * into it, where it is read from, and the events themselves. Each test builds its own list, so no
 * state passes from one to the next. A setter answers whether it took the value, and a refused
 * call leaves the earlier one in place. The capacity is set before the read pointer, which wraps
 * by it.
 */
#include "model/CEvents.h"

#include <gtest/gtest.h>

TEST(CEvents, NewListHasNoLayout)
{
    CEvents list;
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getReadPointer(), 0);
    EXPECT_EQ(list.getCapacity(), -1);
    EXPECT_EQ(list.getBytesPerEvent(), -1);
    EXPECT_EQ(list.getFormat(), EventLogCompact);
    EXPECT_EQ(list.getAddress(), "");
    EXPECT_FALSE(list.receiveAll);
}

TEST(CEvents, ReadPointerWrapsAtTheCapacity)
{
    // With a positive capacity the stored slot is the remainder: 260 in a ring of 250 gives 10,
    // and 250 itself gives 0. With -1 (not set) or 0 there is nothing to wrap by, so 260 stays.
    struct Case { int capacity; int set; int stored; } cases[] = {
        {250, 260, 10}, {250, 250, 0}, {250, 249, 249}, {-1, 260, 260}, {0, 260, 260}, {1, 7, 0},
    };
    for (const auto& c : cases) {
        CEvents list;
        list.setCapacity(c.capacity);
        EXPECT_TRUE(list.setReadPointer(c.set));
        EXPECT_EQ(list.getReadPointer(), c.stored) << c.capacity << " " << c.set;
    }

    // A negative slot from a damaged file never reaches the download.
    CEvents list;
    list.setCapacity(100);
    list.setReadPointer(42);
    EXPECT_FALSE(list.setReadPointer(-5));
    EXPECT_EQ(list.getReadPointer(), 42);
}

TEST(CEvents, LayoutSettersRefuseNegativeSizes)
{
    CEvents list;
    EXPECT_TRUE(list.setCapacity(250));
    EXPECT_FALSE(list.setCapacity(-1));
    EXPECT_EQ(list.getCapacity(), 250);
    EXPECT_TRUE(list.setBytesPerEvent(8));
    EXPECT_FALSE(list.setBytesPerEvent(-8));
    EXPECT_EQ(list.getBytesPerEvent(), 8);
    EXPECT_TRUE(list.setFormat(7));
    EXPECT_EQ(list.getFormat(), 7);
}

TEST(CEvents, LastGivenAddressDecidesWhereTheRingIsRead)
{
    CEvents list;
    list.setAddress("0400");
    EXPECT_TRUE(list.isInMemory());
    list.setFlashAddress("1F000");
    EXPECT_FALSE(list.isInMemory());
    EXPECT_EQ(list.getAddress(), "0400");
    EXPECT_EQ(list.getFlashAddress(), "1F000");
    // The address is the one already stored, yet giving it again must still switch the reading
    // back to memory.
    list.setAddress("0400");
    EXPECT_TRUE(list.isInMemory());
}

TEST(CEvents, OwnsEventsInTheirOrder)
{
    CEvents list;
    CEvent* added[3];
    for (int i = 0; i < 3; ++i) {
        auto e = std::make_unique<CEvent>();
        e->setZone(i);
        // Taken before the move, which leaves e null. Comparing it later shows that the list holds
        // this very object, not a copy.
        added[i] = e.get();
        EXPECT_EQ(list.addEvent(std::move(e)), i);
    }
    // A null event takes no slot, so the count stays 3.
    EXPECT_EQ(list.addEvent(nullptr), -1);
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.getEvent(0), added[0]);
    EXPECT_EQ(list.getEvent(2)->getZone(), 2);
    EXPECT_EQ(list.getEvent(list.getCount()), nullptr);
    EXPECT_EQ(list.getEvent(-1), nullptr);
}

TEST(CEvents, ClearKeepsTheReadPointerAndResetForgetsEverything)
{
    CEvents list;
    list.setAddress("0400");
    list.setCapacity(250);
    list.setBytesPerEvent(15);
    list.setFormat(EventLogContactIdExtended);
    list.setReadPointer(120);
    list.addEvent(std::make_unique<CEvent>());
    list.receiveAll = true;

    // Cleared events are not fetched again: the download goes on from 120.
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_FALSE(list.receiveAll);
    EXPECT_EQ(list.getReadPointer(), 120);
    EXPECT_EQ(list.getCapacity(), 250);
    EXPECT_EQ(list.getFormat(), EventLogContactIdExtended);
    EXPECT_TRUE(list.isInMemory());

    // Another panel's list starts from slot 0 with no layout of its own.
    list.addEvent(std::make_unique<CEvent>());
    list.reset();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getReadPointer(), 0);
    EXPECT_EQ(list.getCapacity(), -1);
    EXPECT_EQ(list.getBytesPerEvent(), -1);
    EXPECT_EQ(list.getFormat(), EventLogCompact);
    EXPECT_EQ(list.getAddress(), "");
    EXPECT_FALSE(list.isInMemory());
}
