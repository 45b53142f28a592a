/*
 * Checks the text that CLog puts into a pane: when a line gets its time stamp, what ends a line,
 * and how the pane is shortened at its limit. Characters, hex bytes and lines add to one open
 * line, which is stamped when it starts, while writeText adds its text unstamped. The fixture
 * fixes the virtual clock's local time so that stamps can be compared exactly.
 */
#include "link/CLog.h"

#include "platform/VirtualClock.h"
#include "tests/link/TextPane.h"

#include <gtest/gtest.h>

namespace {

class CLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the time of day reaches the stamp, padded to two digits: 9, 3 and 7 give 09:03:07.
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = 12;
        t.tm_hour = 9;
        t.tm_min = 3;
        t.tm_sec = 7;
        clock.setLocalTime(t);
        log.setClock(&clock);
        log.setTextCtrl(&pane);
    }
    VirtualClock clock;
    TextPane pane;
    CLog log;
};

} // namespace

TEST_F(CLogTest, FrameTraceIsOneStampedLine)
{
    const unsigned char frame[] = {0x16, 0x12, 0x13, 0x51, 0xC0, 0x10, 0xFF, 0x01, 0x00, 0xB5, 0xE4};
    log.writeChar('>');
    log.writeHex(frame, sizeof frame);
    // One hour, one minute and two seconds, so each part of the stamp moves: 09:03:07 becomes
    // 10:04:09.
    clock.advance(3600 * 1000 + 62 * 1000);
    log.writeChar('<');
    log.writeHex(frame, 1);
    EXPECT_EQ(pane.text_, "[09:03:07] >16, 12, 13, 51, C0, 10, FF, 01, 00, B5, E4\n"
                          "[10:04:09] <16\n");
}

TEST_F(CLogTest, LinesAndCharactersShareOneStamp)
{
    log.writeChar('<');
    log.writeChar('c');
    log.writeLine("OK\r");
    // Zero bytes still make a line, a stamp and a line end, and the null pointer is not read.
    log.writeHex(nullptr, 0);
    log.writeLine("two\nlines\n");
    log.writeTimestamp();
    EXPECT_EQ(pane.text_, "[09:03:07] <cOK\r\n"
                          "[09:03:07] \n"
                          "[09:03:07] two\nlines\n\n"
                          "[09:03:07] ");
}

TEST_F(CLogTest, PanePast64000CharactersLosesItsFirst2000)
{
    pane.text_.assign(64000 - 12, 'x');
    log.writeLine("");                  // 11 characters of stamp + "\n": exactly 64000
    EXPECT_EQ(pane.text_.size(), 64000u);
    log.writeChar('>');                 // stamp + 1 = 12 more: over the limit
    // Trimming takes off 2000 rather than just the excess: 64012 becomes 62012, leaving room for
    // many writes before the next cut.
    EXPECT_EQ(pane.text_.size(), 64000u + 12 - 2000);
    EXPECT_EQ(pane.text_.substr(pane.text_.size() - 12), "[09:03:07] >");
}

TEST(CLog, WritesNothingWithoutAPane)
{
    CLog log;
    log.writeChar('>');
    log.writeHex(reinterpret_cast<const unsigned char*>("\x01"), 1);
    log.writeLine("x");
    TextPane pane;
    log.setTextCtrl(&pane);
    log.writeLine("y");
    EXPECT_EQ(pane.text_.substr(pane.text_.size() - 2), "y\n");
    // No clock is set here, so only the length of the stamp is certain: 11 characters, then "y"
    // and the line end. The earlier writes left nothing behind.
    EXPECT_EQ(pane.text_.size(), 13u);
}

// The installation reader's trace and the controller's notes go in as they
// stand, with no stamp, and keep the pane's limit like every other line:
// of a write longer than the pane only its end stays, and what stood before
// it is gone.
TEST_F(CLogTest, TextAsItStandsKeepsThePanesLimit)
{
    log.writeChar('>');
    log.writeText("\ngrup: Zones");
    // The line is still open after writeText, so the hex byte joins it without a stamp and then
    // ends it.
    log.writeHex(reinterpret_cast<const unsigned char*>("\x01"), 1);
    EXPECT_EQ(pane.text_, "[09:03:07] >\ngrup: Zones01\n");

    std::string trace;
    // The running number makes the lines differ, so the comparison proves that the very end was
    // kept.
    for (int i = 0; trace.size() < 3 * CLog::MaxLength; ++i)
        trace += "foundElement: zq atr:  val: " + std::to_string(i) + "\n";
    pane.text_.assign(CLog::MaxLength - 100, 'x');
    log.writeText(trace);
    EXPECT_EQ(pane.text_, trace.substr(trace.size() - CLog::MaxLength));

    pane.text_.assign(CLog::MaxLength - 100, 'x');
    log.writeText(std::string(5000, 'y'));
    // The pane would be 4900 over the limit, more than one cut of 2000, and ends exactly at it.
    // The new text stays whole and the oldest characters go.
    EXPECT_EQ(pane.text_.size(), CLog::MaxLength);
    EXPECT_EQ(pane.count("y"), 5000);
}
