#pragma once
// The event log of one component as the program knows it: the events
// downloaded so far, and what is needed to fetch more from the panel's ring of
// event records: where the ring lies, the record size, the number of slots,
// the record layout and the read pointer (the next slot to fetch).

#include "model/CEvent.h"

#include <memory>
#include <string>
#include <vector>

// Record layout of a panel's event ring, by the model's keyword.
enum EventLogFormat : int {
    EventLogOther = 0,           // an unknown keyword; read as compact records
    EventLogCompact = 1,         // "vx5ev"
    EventLogContactId = 2,       // "vx5ev_cid"
    EventLogContactIdExtended = 3,  // "contactid-extended"
};

class CEvents
{
public:
    CEvents() = default;
    CEvents(const CEvents&) = delete;
    CEvents& operator=(const CEvents&) = delete;

    // Appends the event, which the list owns from then on; its position, or -1
    // for a null event.
    int addEvent(std::unique_ptr<CEvent> event);
    int getCount() const { return static_cast<int>(events_.size()); }
    // Null when i is out of range.
    CEvent* getEvent(int i) const;

    // Forgets the downloaded events (the events page's Clear): the read pointer
    // and the ring layout stay, so cleared events are not fetched again.
    void clear();
    // Back to the state of a new list, read pointer and ring layout included:
    // for a component that is cleared or gets another model.
    void reset();

    // Kept within the ring (modulo the capacity once there is one); a negative
    // slot is refused.
    bool setReadPointer(int slot);
    int getReadPointer() const { return readPointer_; }
    bool setCapacity(int slots);
    int getCapacity() const { return capacity_; }
    bool setBytesPerEvent(int bytes);
    int getBytesPerEvent() const { return bytesPerEvent_; }
    bool setFormat(int format);
    int getFormat() const { return format_; }

    // Whichever of the two is given last decides where the ring is read.
    bool setAddress(const std::string& hexText);
    bool setFlashAddress(const std::string& hexText);
    const std::string& getAddress() const { return address_; }
    const std::string& getFlashAddress() const { return flashAddress_; }
    bool isInMemory() const { return inMemory_; }

    // The next download fetches the whole ring, not only the new records. Set
    // and cleared by the events page, read by the download.
    bool receiveAll = false;

private:
    std::vector<std::unique_ptr<CEvent>> events_;
    std::string address_;
    std::string flashAddress_;
    int readPointer_ = 0;
    int bytesPerEvent_ = -1;
    int capacity_ = -1;
    int format_ = EventLogCompact;
    bool inMemory_ = false;
};
