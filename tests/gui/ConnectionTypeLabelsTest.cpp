// The one list of connection type labels that the settings chain and the
// installation data form both offer.

#include "panels/toolkit/ConnectionTypeLabels.h"

#include "tests/gui/GuiHarness.h"
#include "panels/toolkit/Text1252.h"
#include "link/CLink.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionTypeLabels, EachLabelReadsBackAsItsOwnType)
{
    const wxArrayString labels = ConnectionTypeLabels::all();
    // Must stop the test on a mismatch, since the loop indexes the labels up to Count.
    ASSERT_EQ(labels.GetCount(), static_cast<size_t>(ConnectionTypeLabels::Count));
    for (int type = 0; type < ConnectionTypeLabels::Count; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(labels[type], ConnectionTypeLabels::label(type));
        EXPECT_EQ(ConnectionTypeLabels::typeOf(toStd(labels[type])), type);
    }
    // The loop proves only that labels and numbers agree with each other; these two tie them to
    // the link's own constants.
    EXPECT_EQ(ConnectionTypeLabels::typeOf("6 - CRA LINK"), ConnectionType::CRALINK);
    EXPECT_EQ(ConnectionTypeLabels::typeOf("4 - TCP/IP"), ConnectionType::TCPIP);
}

TEST(ConnectionTypeLabels, NoLabelOutsideTheSevenTypes)
{
    // Both neighbours of the valid range give null, so callers must check before using the text.
    // Empty text reads as 0, the same as "0 - None".
    EXPECT_EQ(ConnectionTypeLabels::label(-1), nullptr);
    EXPECT_EQ(ConnectionTypeLabels::label(ConnectionTypeLabels::Count), nullptr);
    EXPECT_EQ(ConnectionTypeLabels::typeOf(""), 0);
}

} // namespace
