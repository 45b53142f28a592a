/*
 * Keeps a long page cheap by building row windows on demand and letting spacers stand in for the
 * rest. A row is either built or covered by exactly one space, and the spaces and windows stand in
 * the sizer in row order. The ways to build a row all go through buildRow, which splits the space
 * around the new window. Nothing here lays the page out, so the caller must do that after rows
 * were added or built.
 */
#include "panels/programming/DeferredRows.h"

#include <wx/sizer.h>
#include <wx/window.h>

#include <iterator>

DeferredRows::DeferredRows(wxWindow* parent, wxSizer* sizer) : parent(parent), sizer(sizer) {}

int DeferredRows::add(int kind, Builder build, int flags, int border)
{
    Row row;
    row.kind = kind;
    row.build = std::move(build);
    row.flags = flags;
    row.border = border;
    rows.push_back(std::move(row));
    const int i = count() - 1;
    Row& added = rows[i];

    const auto height = heights.find(kind);
    if (height == heights.end()) {
        // The first row of its kind is built now: its height is the space
        // every other row of the kind takes until it is built.
        insertSpace(sizer->GetItemCount(), i, i);
        // The row's own extent is still 0 here, so its short-lived space takes no room before
        // buildRow replaces it with the window.
        heights[kind] = buildRow(i) ? added.window->GetEffectiveMinSize().GetHeight() : 0;
        return i;
    }
    // The stored height leaves the borders out, as rows of one kind may have different ones: a
    // height of 25 with wxTOP and a border of 5 takes 30.
    added.extent = height->second + verticalBorder(added);

    // A row after unbuilt ones joins their space while that space is still
    // the last thing on the page.
    if (!spaces.empty()) {
        auto last = std::prev(spaces.end());
        Space& space = last->second;
        const wxSizerItemList& items = sizer->GetChildren();
        // Both tests are needed: the space must end at the row before this one, and nothing else
        // may have been added to the sizer after it, or the new row would appear above that item.
        if (space.last == i - 1 && !items.IsEmpty() && items.GetLast()->GetData() == space.item) {
            space.last = i;
            space.height += added.extent;
            space.item->AssignSpacer(0, space.height);
            return i;
        }
    }
    insertSpace(sizer->GetItemCount(), i, i);
    return i;
}

wxWindow* DeferredRows::get(int i)
{
    if (i < 0 || i >= count()) {
        return nullptr;
    }
    buildRow(i);
    return rows[i].window;
}

wxWindow* DeferredRows::getBuilt(int i) const
{
    if (i < 0 || i >= count()) {
        return nullptr;
    }
    return rows[i].window;
}

int DeferredRows::buildIn(int top, int bottom)
{
    // The rows are collected first because buildRow erases and inserts spaces, which would upset
    // the loop over them.
    std::vector<int> inView;
    for (const auto& [first, space] : spaces) {
        const wxRect place = space.item->GetRect();
        // Spaces not laid out yet have no place.
        if (place.GetHeight() <= 0 || place.GetTop() >= bottom || place.GetBottom() < top) {
            continue;
        }
        int y = place.GetTop();
        for (int j = first; j <= space.last && y < bottom; ++j) {
            const int end = y + rows[j].extent;
            // With rows of 30 from y = 100 and a band of 140 to 200, the first ends at 130 and is
            // skipped; the next three, starting at 130, 160 and 190, are taken.
            if (end > top) {
                inView.push_back(j);
            }
            y = end;
        }
    }
    int built = 0;
    for (int j : inView) {
        if (buildRow(j)) {
            ++built;
        }
    }
    return built;
}

int DeferredRows::buildBeside(wxWindow* window)
{
    // Climbs to the direct child of the parent, the level at which rows are registered. A window
    // outside the page ends as null, which is not found.
    while (window != nullptr && window->GetParent() != parent) {
        window = window->GetParent();
    }
    const auto found = indexByWindow.find(window);
    if (found == indexByWindow.end()) {
        return 0;
    }
    const int i = found->second;
    int built = 0;
    for (int j : {i - 1, i + 1}) {
        if (j >= 0 && j < count() && buildRow(j)) {
            ++built;
        }
    }
    return built;
}

int DeferredRows::buildAll()
{
    int built = 0;
    for (int i = 0; i < count(); ++i) {
        if (buildRow(i)) {
            ++built;
        }
    }
    return built;
}

void DeferredRows::clear()
{
    for (Row& row : rows) {
        if (row.window != nullptr) {
            // Destroying a window takes its item out of the sizer.
            row.window->Destroy();
        }
    }
    for (const auto& entry : spaces) {
        // The index is looked up anew for each space because every removal shifts the items behind
        // it.
        sizer->Remove(static_cast<int>(sizerIndexOf(entry.second.item)));
    }
    rows.clear();
    spaces.clear();
    heights.clear();
    indexByWindow.clear();
}

bool DeferredRows::buildRow(int i)
{
    const auto found = spaceOf(i);
    if (found == spaces.end()) {
        return false;
    }
    Row& row = rows[i];
    wxWindow* window = row.build(parent);
    // Nothing has been changed yet, so a row whose builder gives no window stays in its space and
    // can be tried again.
    if (window == nullptr) {
        return false;
    }
    // The space splits around the new row.
    const int first = found->first;
    // Copied because the erase destroys the entry. Building row 5 of a space 3..7 leaves space
    // 3..4, the window and space 6..7 at successive sizer indexes.
    const Space space = found->second;
    spaces.erase(found);
    size_t index = sizerIndexOf(space.item);
    sizer->Remove(static_cast<int>(index));
    if (first < i) {
        insertSpace(index++, first, i - 1);
    }
    sizer->Insert(index++, window, 0, row.flags, row.border);
    if (i < space.last) {
        insertSpace(index, i + 1, space.last);
    }
    row.window = window;
    indexByWindow[window] = i;
    placeInTabOrder(i);
    return true;
}

std::map<int, DeferredRows::Space>::iterator DeferredRows::spaceOf(int i)
{
    // The only candidate is the last space starting at or before i. With spaces 0..2 and 6..9, row
    // 4 leads to 0..2, which ends too early, so the row is built.
    auto found = spaces.upper_bound(i);
    if (found == spaces.begin()) {
        return spaces.end();
    }
    --found;
    return found->second.last >= i ? found : spaces.end();
}

void DeferredRows::insertSpace(size_t index, int first, int last)
{
    Space space;
    space.last = last;
    for (int j = first; j <= last; ++j) {
        space.height += rows[j].extent;
    }
    space.item = sizer->Insert(index, 0, space.height);
    spaces[first] = space;
}

size_t DeferredRows::sizerIndexOf(const wxSizerItem* item) const
{
    size_t index = 0;
    for (const wxSizerItem* child : sizer->GetChildren()) {
        if (child == item) {
            return index;
        }
        ++index;
    }
    return index;
}

int DeferredRows::verticalBorder(const Row& row) const
{
    return ((row.flags & wxTOP) != 0 ? row.border : 0) + ((row.flags & wxBOTTOM) != 0 ? row.border : 0);
}

void DeferredRows::placeInTabOrder(int i)
{
    wxWindow* window = rows[i].window;
    // A new window comes last in the tab order, so it moves before the nearest built row below or,
    // failing that, after the nearest one above.
    for (int j = i + 1; j < count(); ++j) {
        if (rows[j].window != nullptr) {
            window->MoveBeforeInTabOrder(rows[j].window);
            return;
        }
    }
    for (int j = i - 1; j >= 0; --j) {
        if (rows[j].window != nullptr) {
            window->MoveAfterInTabOrder(rows[j].window);
            return;
        }
    }
}
