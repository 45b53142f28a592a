/*
 * Keeps the downloaded events in the order they were added, next to the settings for reading more
 * of the ring. Single events are not removed, so a position from addEvent holds until clear or
 * reset. A slot is wrapped by the capacity known at that moment, so setCapacity has to come before
 * setReadPointer.
 */
#include "model/CEvents.h"

int CEvents::addEvent(std::unique_ptr<CEvent> event)
{
    if (!event)
        return -1;
    events_.push_back(std::move(event));
    return getCount() - 1;
}

CEvent* CEvents::getEvent(int i) const
{
    if (i < 0 || i >= getCount())
        return nullptr;
    return events_[static_cast<size_t>(i)].get();
}

void CEvents::clear()
{
    events_.clear();
    receiveAll = false;
}

void CEvents::reset()
{
    clear();
    address_.clear();
    flashAddress_.clear();
    readPointer_ = 0;
    bytesPerEvent_ = -1;
    capacity_ = -1;
    format_ = EventLogCompact;
    inMemory_ = false;
}

bool CEvents::setReadPointer(int slot)
{
    // A negative slot (a damaged installation file) would address memory
    // before the ring.
    if (slot < 0)
        return false;
    // With 256 slots, slot 300 becomes 44; without a positive capacity there is nothing to divide
    // by.
    readPointer_ = capacity_ > 0 ? slot % capacity_ : slot;
    return true;
}

bool CEvents::setCapacity(int slots)
{
    if (slots < 0)
        return false;
    capacity_ = slots;
    return true;
}

bool CEvents::setBytesPerEvent(int bytes)
{
    if (bytes < 0)
        return false;
    bytesPerEvent_ = bytes;
    return true;
}

bool CEvents::setFormat(int format)
{
    format_ = format;
    return true;
}

bool CEvents::setAddress(const std::string& hexText)
{
    address_ = hexText;
    inMemory_ = true;
    return true;
}

bool CEvents::setFlashAddress(const std::string& hexText)
{
    flashAddress_ = hexText;
    inMemory_ = false;
    return true;
}
