#include "panels/monitoring/WrapInView.h"

#include <algorithm>

WrapInView::WrapInView(int flags)
    : wxWrapSizer(wxHORIZONTAL, flags)
{
}

int WrapInView::limited(int width) const
{
    return widthLimit > 0 ? std::min(width, widthLimit) : width;
}

// The height the lines need is asked for before they are placed: both go by
// the same width.
bool WrapInView::InformFirstDirection(int direction, int size, int availableOtherDir)
{
    if (direction == wxHORIZONTAL) {
        size = limited(size);
    }
    return wxWrapSizer::InformFirstDirection(direction, size, availableOtherDir);
}

void WrapInView::RepositionChildren(const wxSize& minSize)
{
    const int given = m_size.x;
    m_size.x = limited(given);
    wxWrapSizer::RepositionChildren(minSize);
    m_size.x = given;
}
