#pragma once
// The graphic maps of a component: the image paths of maps 0 to 3 and the icons
// placed on them, in the order they were added. The container owns the icons.

#include "model/CMapElement.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CGrafic
{
public:
    static constexpr int MapCount = 4;

    CGrafic() = default;
    CGrafic(const CGrafic&) = delete;
    CGrafic& operator=(const CGrafic&) = delete;

    // Path of map i (0 to 3); any other i reads as the empty text.
    const std::string& getMapFile(int i) const;
    bool setMapFile(int i, const std::string& path);

    // Takes ownership of the element; true (false only for a null element).
    bool addElement(std::unique_ptr<CMapElement> element);
    int getElementCount() const { return static_cast<int>(elements_.size()); }
    // Null when i is out of range.
    CMapElement* getElement(int i) const;
    // Deletes the element and closes the gap; false when i is out of range.
    bool removeElementAt(int i);
    // Finds the element by identity; false when it is not in this container.
    bool removeElement(const CMapElement* element);
    // Deletes every element and empties the four paths.
    void clear();

    // The maps are saved with the installation: placing, moving or deleting an
    // element and choosing an image are unsaved changes.
    bool isModified() const { return modified_; }
    void setModified() { modified_ = true; }
    void clearModified() { modified_ = false; }

private:
    bool modified_ = false;
    std::vector<std::unique_ptr<CMapElement>> elements_;
    std::array<std::string, MapCount> mapFiles_;
};
