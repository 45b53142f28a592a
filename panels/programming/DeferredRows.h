#pragma once
// The rows of a long page, each built when it first comes into view. A group
// may hold hundreds of codes, and each row is a handful of toolkit windows:
// building them all made a click on the group wait for seconds. Until they
// are built, consecutive rows are one empty space in the page's sizer as tall
// as they are, so the page scrolls over its whole length from the start and
// the sizer holds only what is built; the first row of each kind is built at
// once and gives the kind's height. A row once built stays, with its item's
// flags and border, in the tab order among the rows around it. The parent
// owns the windows; the rows only point at them.

#include <wx/gdicmn.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class wxSizer;
class wxSizerItem;
class wxWindow;

class DeferredRows {
public:
    // Creates a row's window, a child of the parent, bound to its record.
    using Builder = std::function<wxWindow*(wxWindow* parent)>;

    DeferredRows(wxWindow* parent, wxSizer* sizer);
    DeferredRows(const DeferredRows&) = delete;
    DeferredRows& operator=(const DeferredRows&) = delete;

    // Appends a row at the end of the sizer; rows of one kind are of one
    // height. Returns the row's index.
    int add(int kind, Builder build, int flags, int border);
    int count() const { return static_cast<int>(rows.size()); }

    // Row i's window, built now if it was not; null outside the rows.
    wxWindow* get(int i);
    // Row i's window while it is built; null when not or outside the rows.
    wxWindow* getBuilt(int i) const;
    int getBuiltCount() const { return static_cast<int>(indexByWindow.size()); }

    // Builds every row whose place meets the band [top, bottom), both in the
    // coordinates the sizer last laid the rows out in. Returns how many it
    // built; the parent lays itself out again when any.
    int buildIn(int top, int bottom);
    // Builds the rows before and after the row holding window (the row or a
    // window inside it), so that Tab and Shift+Tab move on to them. Returns
    // how many it built.
    int buildBeside(wxWindow* window);
    // Builds every row. Returns how many it built.
    int buildAll();

    // Destroys the built rows and takes the spaces out of the sizer.
    void clear();

private:
    struct Row {
        int kind = 0;
        Builder build;
        int flags = 0;
        int border = 0;
        // The height the row takes on the page, its borders included, while
        // it is not built.
        int extent = 0;
        wxWindow* window = nullptr;
    };
    // Rows first..last, none built, as one space.
    struct Space {
        int last = 0;
        int height = 0;
        wxSizerItem* item = nullptr;
    };

    bool buildRow(int i);
    // The space holding row i; spaces.end() when the row is built.
    std::map<int, Space>::iterator spaceOf(int i);
    // A space for rows first..last inserted at the sizer's index.
    void insertSpace(size_t index, int first, int last);
    size_t sizerIndexOf(const wxSizerItem* item) const;
    int verticalBorder(const Row& row) const;
    // Puts row i's new window between the built rows around it in the tab
    // order.
    void placeInTabOrder(int i);

    wxWindow* parent;
    wxSizer* sizer;
    std::vector<Row> rows;
    // The spaces by their first row.
    std::map<int, Space> spaces;
    // Row height by kind, from the first row of the kind.
    std::unordered_map<int, int> heights;
    std::unordered_map<const wxWindow*, int> indexByWindow;
};
