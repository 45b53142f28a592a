#pragma once
// A line of items that goes on to a further line where it would pass a width
// given from outside: the part of a page in view, where the page itself is
// wider than its window and scrolls sideways. Wrapping at the page's own width
// would leave the last items of a line out of sight until scrolled to.

#include <wx/wrapsizer.h>

class WrapInView : public wxWrapSizer {
public:
    explicit WrapInView(int flags);

    // The widest line, in pixels; 0 or less: the width the sizer is given.
    void setWidthLimit(int width) { widthLimit = width; }
    int getWidthLimit() const { return widthLimit; }

    bool InformFirstDirection(int direction, int size, int availableOtherDir) override;
    void RepositionChildren(const wxSize& minSize) override;

private:
    int limited(int width) const;

    int widthLimit = 0;
};
