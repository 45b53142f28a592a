#pragma once
// The placing rule every window of the pages follows: the default position is
// the parent's corner, the default size is the class's own, and a size passed
// in is used as it is.

#include <wx/gdicmn.h>

struct PanelGeometry {
    static wxPoint position(const wxPoint& pos)
    {
        return pos == wxDefaultPosition ? wxPoint(0, 0) : pos;
    }
    static wxSize size(const wxSize& size, const wxSize& classDefault)
    {
        return size == wxDefaultSize ? classDefault : size;
    }
};
