#pragma once
// The installation tree of the main window as the controller drives it. The
// window layer implements it with its tree control; tests use a recording
// fake. Item ids are plain values; 0 means "no item".

#include <cstdint>
#include <string>

using TreeItemId = std::uintptr_t;
constexpr TreeItemId NoTreeItem = 0;

// The seven pictures of the tree's image list, in the order they are added.
enum TreeImage {
    ImageClosedFolder = 0,
    ImageOpenFolder = 1,
    ImageHouse = 2,
    ImageDevice = 3,
    ImageSheet = 4,
    ImageList = 5,
    ImageGrid = 6,
    TreeImageCount = 7
};

class ITreeView {
public:
    virtual ~ITreeView() = default;
    // Adds one picture to the tree's image list; its index in that list.
    virtual int addImage(TreeImage picture) = 0;
    virtual void deleteAllItems() = 0;
    // selectedImage -1: the item keeps its image when selected.
    virtual TreeItemId addRoot(const std::string& label, int image, int selectedImage) = 0;
    virtual TreeItemId appendItem(TreeItemId parent, const std::string& label, int image,
                                  int selectedImage) = 0;
    virtual void setItemText(TreeItemId item, const std::string& label) = 0;
    virtual void expand(TreeItemId item) = 0;
    // NoTreeItem for the root or an unknown item.
    virtual TreeItemId getItemParent(TreeItemId item) const = 0;
};
