#pragma once
// The installation tree control as the controller builds it. Item ids cross
// as the tree's own item identifiers turned into plain values.

#include "controller/ITreeView.h"

#include <wx/treebase.h>

class wxTreeCtrl;

class WxTreeView : public ITreeView {
public:
    explicit WxTreeView(wxTreeCtrl* tree) : tree(tree) {}

    int addImage(TreeImage picture) override;
    void deleteAllItems() override;
    TreeItemId addRoot(const std::string& label, int image, int selectedImage) override;
    TreeItemId appendItem(TreeItemId parent, const std::string& label, int image, int selectedImage) override;
    void setItemText(TreeItemId item, const std::string& label) override;
    void expand(TreeItemId item) override;
    TreeItemId getItemParent(TreeItemId item) const override;

    static TreeItemId toId(const wxTreeItemId& item);
    static wxTreeItemId toItem(TreeItemId id);
    // File of a tree picture, relative to the program folder.
    static const char* imageFile(TreeImage picture);

private:
    wxTreeCtrl* tree;   // the frame's
};
