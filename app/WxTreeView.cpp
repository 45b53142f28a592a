/*
 * Translates the controller's tree calls into calls on the toolkit's control. Items cross as plain
 * values: toId makes one from a toolkit item and toItem turns it back. Pictures are added first,
 * since the index addImage returns is what addRoot and appendItem take.
 */
#include "app/WxTreeView.h"

#include "app/IconFile.h"
#include "panels/toolkit/Text1252.h"

#include <wx/imaglist.h>
#include <wx/treectrl.h>

const char* WxTreeView::imageFile(TreeImage picture)
{
    switch (picture) {
    case ImageClosedFolder: return "icons/tree/folder.png";
    case ImageOpenFolder: return "icons/tree/folder-open.png";
    case ImageHouse: return "icons/tree/house.png";
    case ImageDevice: return "icons/tree/device.png";
    case ImageSheet: return "icons/tree/sheet.png";
    case ImageList: return "icons/tree/list.png";
    case ImageGrid: return "icons/tree/grid.png";
    default: return "";
    }
}

// An invalid item becomes NoTreeItem, so a failed insertion or the root's missing parent reaches
// the controller as that one value.
TreeItemId WxTreeView::toId(const wxTreeItemId& item)
{
    return item.IsOk() ? reinterpret_cast<TreeItemId>(item.GetID()) : NoTreeItem;
}

// The value is the control's own item pointer, so it must not be used after that item is deleted.
wxTreeItemId WxTreeView::toItem(TreeItemId id)
{
    return wxTreeItemId(reinterpret_cast<void*>(id));
}

int WxTreeView::addImage(TreeImage picture)
{
    wxImageList* images = tree->GetImageList();
    // Without an image list there is no index to give; -1 means no picture to the tree.
    if (images == nullptr) {
        return -1;
    }
    const wxBitmap bitmap = IconFile::load(imageFile(picture), wxSize(16, 16));
    return images->Add(bitmap);
}

void WxTreeView::deleteAllItems()
{
    tree->DeleteAllItems();
}

TreeItemId WxTreeView::addRoot(const std::string& label, int image, int selectedImage)
{
    return toId(tree->AddRoot(toWx(label), image, selectedImage));
}

TreeItemId WxTreeView::appendItem(TreeItemId parent, const std::string& label, int image, int selectedImage)
{
    if (parent == NoTreeItem) {
        return NoTreeItem;
    }
    return toId(tree->AppendItem(toItem(parent), toWx(label), image, selectedImage));
}

void WxTreeView::setItemText(TreeItemId item, const std::string& label)
{
    if (item != NoTreeItem) {
        tree->SetItemText(toItem(item), toWx(label));
    }
}

void WxTreeView::expand(TreeItemId item)
{
    if (item != NoTreeItem) {
        tree->Expand(toItem(item));
    }
}

TreeItemId WxTreeView::getItemParent(TreeItemId item) const
{
    if (item == NoTreeItem) {
        return NoTreeItem;
    }
    return toId(tree->GetItemParent(toItem(item)));
}
