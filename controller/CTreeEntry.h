#pragma once
// One registered item of the installation tree: what it stands for and where
// its object sits in the list of its kind.

#include "controller/ITreeView.h"

enum TreeItemKind {
    ItemRoot = 0,
    ItemData = 1,
    ItemGroup = 2,
    ItemComponent = 3,
    ItemState = 4,
    ItemStatePage = 5,
    ItemEvents = 6,
    ItemPlain = 7,
    ItemFlashGroup = 8
};

// The pages under a component's "State" item.
enum StatePageKind {
    PageNone = 0,
    PageGeneral = 1,
    PageWireless = 2,
    PageOutputs = 3,
    PageAnalog = 4,
    PageGraphic = 5
};

struct CTreeEntry {
    TreeItemId item = NoTreeItem;
    TreeItemKind kind = ItemRoot;
    // Position in the object list of the kind; 0 for kinds without object.
    int index = 0;
};
