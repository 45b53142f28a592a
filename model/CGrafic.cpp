/*
 * Stores the map paths and owns the placed icons. Indexes are checked before use, and a change
 * marks the maps as unsaved, except clear, which leaves them unmodified. Removing an icon destroys
 * it, so pointers from getElement to it end there and later icons move down one index.
 */
#include "model/CGrafic.h"

const std::string& CGrafic::getMapFile(int i) const
{
    // Static because a reference to it is returned and must outlive the call.
    static const std::string none;
    if (i < 0 || i >= MapCount)
        return none;
    return mapFiles_[static_cast<size_t>(i)];
}

bool CGrafic::setMapFile(int i, const std::string& path)
{
    if (i < 0 || i >= MapCount)
        return false;
    // Choosing the same image again is no edit.
    if (mapFiles_[static_cast<size_t>(i)] != path)
        modified_ = true;
    mapFiles_[static_cast<size_t>(i)] = path;
    return true;
}

bool CGrafic::addElement(std::unique_ptr<CMapElement> element)
{
    if (!element)
        return false;
    elements_.push_back(std::move(element));
    modified_ = true;
    return true;
}

CMapElement* CGrafic::getElement(int i) const
{
    if (i < 0 || i >= getElementCount())
        return nullptr;
    return elements_[static_cast<size_t>(i)].get();
}

bool CGrafic::removeElementAt(int i)
{
    if (i < 0 || i >= getElementCount())
        return false;
    elements_.erase(elements_.begin() + i);
    modified_ = true;
    return true;
}

bool CGrafic::removeElement(const CMapElement* element)
{
    for (size_t i = 0; i < elements_.size(); ++i) {
        // Compares addresses only, so a pointer not in the list is never followed.
        if (elements_[i].get() == element)
            return removeElementAt(static_cast<int>(i));
    }
    return false;
}

void CGrafic::clear()
{
    elements_.clear();
    for (auto& path : mapFiles_)
        path.clear();
    modified_ = false;
}
