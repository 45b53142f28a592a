#include "tests/controller/LiveFixture.h"

namespace {

constexpr int MemoryRing = 0x0600;
constexpr int FlashRing = 0x3000;

class EventDownloadFixture : public LiveFixture {
protected:
    // The same ring in the model and in the panel.
    void ring(bool inFlash, int bytesPerEvent, int capacity, int format)
    {
        events().reset();
        events().setCapacity(capacity);
        events().setBytesPerEvent(bytesPerEvent);
        events().setFormat(format);
        if (inFlash)
            events().setFlashAddress(intToHexString(FlashRing));
        else
            events().setAddress(intToHexString(MemoryRing));
        panel.setEventRing(inFlash, inFlash ? FlashRing : MemoryRing, bytesPerEvent, capacity);
    }

    // A compact record whose minute tells the event's number.
    static Bytes compact(int n)
    {
        return {static_cast<unsigned char>(0x80 | 11), static_cast<unsigned char>(n % 8), 14,
                static_cast<unsigned char>(n % 60), 5, 12, 0x0C, 26};
    }
    void addEvents(int from, int to)
    {
        for (int n = from; n < to; ++n)
            panel.addEvent(compact(n));
    }
    // Minutes of the downloaded events, in order.
    std::vector<int> minutes()
    {
        std::vector<int> list;
        for (int i = 0; i < events().getCount(); ++i)
            list.push_back(std::stoi(events().getEvent(i)->getTime().substr(3, 2)));
        return list;
    }
    static std::vector<int> range(int from, int to)
    {
        std::vector<int> list;
        for (int n = from; n < to; ++n)
            list.push_back(n % 60);
        return list;
    }
    std::vector<int> readCounts() const
    {
        std::vector<int> counts;
        for (const Bytes& frame : frames(CommandCode::Read))
            counts.push_back(frame[7]);
        return counts;
    }
};

// Every panel, however it numbers the replies of a read.
class EventDownload : public AgainstEveryPanel<EventDownloadFixture> {};
INSTANTIATE_TEST_SUITE_P(Panels, EventDownload, ::testing::ValuesIn(EveryReplyOffsets), replyOffsetsName);

// A panel that gives each reply its own offset, which shows a lost one.
using NumberedEventDownload = EventDownloadFixture;

TEST_P(EventDownload, MemoryRingIsReadInChunksAcrossItsEnd)
{
    ring(false, 8, 100, EventLogCompact);
    // 104 events: the panel has wrapped and writes slot 4 next.
    addEvents(0, 104);
    events().setReadPointer(10);
    connectBy(ConnectionType::Local);
    const size_t dialogs = progress.dialogs.size();

    ASSERT_TRUE(gestor->receive(item({"Events"}))) << gestor->getLastError();
    // Slots 10-99 hold events 10-99, slots 0-3 events 100-103.
    EXPECT_EQ(minutes(), range(10, 104));
    EXPECT_EQ(events().getReadPointer(), 4);
    // Clock, event pointer and coverage, then eleven chunks of 8 records,
    // one of 2 up to the ring's end and one of 4 from its start.
    std::vector<int> expected{6, 3, 3};
    expected.insert(expected.end(), 11, 64);
    expected.push_back(16);
    expected.push_back(32);
    EXPECT_EQ(readCounts(), expected);
    // The dialog was opened again with the count of the fresh pointer.
    ASSERT_EQ(progress.dialogs.size(), dialogs + 2);
    EXPECT_EQ(progress.last().title, "Receiving...");
    EXPECT_EQ(progress.last().maximum, 94 / 8 + 2);
    EXPECT_TRUE(progress.last().closed);
}

TEST_P(EventDownload, ReceiveAllFetchesTheWholeRingButOneSlot)
{
    struct Case {
        int written;
        int firstMinute;
    };
    // Pointer 4: from slot 5 to the end, then slots 0-3; pointer 99: one run.
    const Case cases[] = {{104, 5}, {99, 0}};
    connectBy(ConnectionType::Local);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ring(false, 8, 100, EventLogCompact);
        panel.clearReceived();
        addEvents(0, c.written < 100 ? c.written : 100);
        addEvents(100, c.written);
        events().receiveAll = true;
        ASSERT_TRUE(gestor->receive(item({"Events"}))) << gestor->getLastError();
        const std::vector<int> got = minutes();
        ASSERT_EQ(got.size(), 99u);
        EXPECT_EQ(got.front(), c.firstMinute);
        EXPECT_EQ(events().getReadPointer(), c.written % 100);
        EXPECT_TRUE(events().receiveAll) << "the page clears it, not the download";
    }
}

TEST_P(EventDownload, FlashRecordsThatDoNotStartABlockAreNotShifted)
{
    // Records of 10 bytes: the second chunk begins 12 bytes into a block.
    ring(true, 10, 50, EventLogCompact);
    addEvents(0, 30);
    connectBy(ConnectionType::Local);

    ASSERT_TRUE(gestor->receive(item({"Events"}))) << gestor->getLastError();
    EXPECT_EQ(minutes(), range(0, 30));
    EXPECT_EQ(events().getReadPointer(), 30);
    const std::vector<Bytes> reads = frames(CommandCode::ReadFlash);
    ASSERT_EQ(reads.size(), 5u);
    // Chunk 2: slots 6-11, bytes 60-119 of the ring: blocks 3 to 7.
    EXPECT_EQ(reads[1][4] + 256 * reads[1][5], FlashRing + 3);
    EXPECT_EQ(reads[1][6], 5);
}

TEST_P(EventDownload, LostBlockIsAskedForAgainAndNoEventIsSkipped)
{
    ring(true, 16, 1000, EventLogContactIdExtended);
    for (int n = 0; n < 8; ++n)
        panel.addEvent({0x12, 0x34, 0x18, 0x11, 0x30, 0x01, 0x00, static_cast<unsigned char>(n << 4), 0x11, 12,
                        12, 26, 14, static_cast<unsigned char>(n), 5});
    connectBy(ConnectionType::Local);
    ASSERT_TRUE(gestor->readState(false)) << gestor->getLastError();
    panel.clearReceived();
    panel.faults().drop = 1;

    ASSERT_TRUE(gestor->receiveEvents()) << gestor->getLastError();
    EXPECT_EQ(minutes(), range(0, 8));
    EXPECT_EQ(events().getReadPointer(), 8);
    // The blocks that followed the lost one were not taken in its place.
    EXPECT_EQ(logCount("Address doesn't match"), 3);
    EXPECT_EQ(frames(CommandCode::ReadFlash).size(), 3u);
}

TEST_F(NumberedEventDownload, ARecordAfterALostReplyIsNotTakenForTheOneLost)
{
    // Records of 8 bytes: a chunk of 8 records comes back in 8 replies, the
    // fourth of which is lost.
    ring(false, 8, 100, EventLogCompact);
    addEvents(0, 8);
    connectBy(ConnectionType::Local);
    ASSERT_TRUE(gestor->readState(false)) << gestor->getLastError();
    panel.clearReceived();
    CPanelSim::Faults faults;
    faults.dropAfter = 3;
    faults.drop = 1;
    panel.setFaults(faults);

    ASSERT_TRUE(gestor->receiveEvents()) << gestor->getLastError();
    EXPECT_EQ(minutes(), range(0, 8));
    EXPECT_EQ(events().getReadPointer(), 8);
    // The three records before the gap are kept; the rest is asked again.
    EXPECT_EQ(readCounts(), (std::vector<int>{64, 40}));
}

TEST_P(EventDownload, EachLayoutGoesToItsDecoder)
{
    struct Case {
        const char* name;
        int format;
        Bytes record;
        // Record format of the event appended; -1: no event.
        int recordFormat;
        bool phoneCall;
    };
    const Bytes compactRecord = compact(7);
    const Case cases[] = {
        {"compact", EventLogCompact, compactRecord, RecordCompact, false},
        {"hour past 23", EventLogCompact, {0x8B, 0x00, 24, 1, 1, 1, 1, 26}, -1, false},
        {"empty record refused by its decoder", EventLogCompact, {0xFF, 0xFF, 0x05}, -1, false},
        {"empty slot", EventLogCompact, {0xFF, 0xFF, 0xFF}, -1, false},
        {"other keyword reads compact", EventLogOther, compactRecord, RecordCompact, false},
        {"cid: compact by its hour", EventLogContactId, compactRecord, RecordCompact, false},
        {"cid: phone call", EventLogContactId, {0xFE, 0x31, 0x30, 0x51, 0x23}, RecordContactId, true},
        {"cid: contact id", EventLogContactId, {0x12, 0x34, 0x30, 0x11, 0x30, 0x01, 0x00, 0x10}, RecordContactId,
         false},
        {"extended: phone call", EventLogContactIdExtended, {0xFE, 0x31, 0x05}, RecordContactIdExtended, true},
        {"extended: contact id", EventLogContactIdExtended, {0x12, 0x34, 0x05, 0x11, 0x30},
         RecordContactIdExtended, false},
    };
    connectBy(ConnectionType::Local);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ring(false, 16, 10, c.format);
        panel.addEvent(c.record);
        ASSERT_TRUE(gestor->receive(item({"Events"}))) << gestor->getLastError();
        // The slot is passed over whether or not it made an event.
        EXPECT_EQ(events().getReadPointer(), 1);
        if (c.recordFormat < 0) {
            EXPECT_EQ(events().getCount(), 0);
            continue;
        }
        ASSERT_EQ(events().getCount(), 1);
        EXPECT_EQ(events().getEvent(0)->getRecordFormat(), c.recordFormat);
        EXPECT_EQ(events().getEvent(0)->isPhoneCall(), c.phoneCall);
    }
}

TEST_P(EventDownload, NothingToFetch)
{
    connectBy(ConnectionType::Local);
    // Every record size the chunks cannot carry, and a ring without news.
    for (int size : {0, 65}) {
        SCOPED_TRACE(size);
        ring(false, 8, 100, EventLogCompact);
        events().setBytesPerEvent(size);
        panel.clearReceived();
        EXPECT_FALSE(gestor->receive(item({"Events"})));
        EXPECT_EQ(gestor->getLastError(), "Nothing to receive");
        EXPECT_EQ(readCounts().size(), 3u) << "the state read only";
    }
    ring(false, 8, 100, EventLogCompact);
    addEvents(0, 5);
    events().setReadPointer(5);
    panel.clearReceived();
    EXPECT_TRUE(gestor->receive(item({"Events"}))) << gestor->getLastError();
    EXPECT_EQ(readCounts().size(), 3u);
    EXPECT_EQ(events().getCount(), 0);
    EXPECT_FALSE(gestor->busy);
    EXPECT_EQ(gestor->progressDialog, nullptr);

    gestor->disconnect();
    EXPECT_FALSE(gestor->receiveEvents());
    EXPECT_EQ(gestor->getLastError(), "Not connected");
}

TEST_P(EventDownload, CancelKeepsWhatCameAndTheNextReceiveResumes)
{
    ring(false, 8, 100, EventLogCompact);
    addEvents(0, 60);
    connectBy(ConnectionType::Local);
    progress.onUpdate = [&] {
        if (events().getCount() >= 16 && gestor->getLastError().empty())
            progress.cancelArmed = true;
    };
    EXPECT_FALSE(gestor->receive(item({"Events"})));
    EXPECT_EQ(gestor->getLastError(), "Aborted by user");
    const int kept = events().getCount();
    EXPECT_GE(kept, 16);
    EXPECT_LT(kept, 60);
    EXPECT_EQ(events().getReadPointer(), kept);
    EXPECT_FALSE(gestor->busy);

    progress.onUpdate = nullptr;
    ASSERT_TRUE(gestor->receive(item({"Events"}))) << gestor->getLastError();
    EXPECT_EQ(minutes(), range(0, 60));
}

// A Cancel while the replies of a chunk are awaited ends the download with
// the records that came before it, whether or not the dialog goes on
// answering Cancel afterwards: no further chunk is asked for.
TEST_P(EventDownload, ACancelWhileAChunkIsAwaitedEndsTheDownload)
{
    ring(false, 8, 100, EventLogCompact);
    for (bool dialogKeepsCancelling : {true, false}) {
        SCOPED_TRACE(dialogKeepsCancelling ? "dialog keeps answering Cancel" : "Cancel answered once");
        events().reset();
        ring(false, 8, 100, EventLogCompact);
        addEvents(0, 24);
        connectBy(ConnectionType::Local);
        // The state, clock, event pointer and coverage come, then seven of
        // the first chunk's eight replies; the last is lost.
        panel.faults().dropAfter = 4 + 7;
        panel.faults().drop = 1;
        int waitedForTheLostReply = 0;
        progress.onUpdate = [&] {
            if (readCounts().size() == 4 && ++waitedForTheLostReply == 20)
                progress.cancelArmed = true;
            else if (progress.cancelled && !dialogKeepsCancelling)
                progress.reset();
        };
        EXPECT_FALSE(gestor->receive(item({"Events"})));
        EXPECT_EQ(gestor->getLastError(), "Aborted by user");
        EXPECT_EQ(readCounts(), (std::vector<int>{6, 3, 3, 64})) << "no chunk after the Cancel";
        // Replies placed by their offsets keep the records before the lost
        // one; replies that only follow each other cannot tell which one
        // was lost, and the chunk keeps none.
        const int kept = GetParam().repeatRequestOffset ? 0 : 7;
        EXPECT_EQ(minutes(), range(0, kept));
        EXPECT_EQ(events().getReadPointer(), kept);
        EXPECT_FALSE(gestor->busy);
        progress.onUpdate = nullptr;
        gestor->disconnect();
    }
}

} // namespace
