#pragma once
// What a state page shows of the panel's coverage level: the number of its
// signal bars on screen.

#include "panels/monitoring/CPanelEstat.h"

#include <wx/statbmp.h>

inline int shownCoverBars(const CPanelEstat* page)
{
    int shown = 0;
    for (int i = 0; i < CPanelEstat::CoverBarCount; ++i)
        shown += page->getCoverBar(i)->IsShown() ? 1 : 0;
    return shown;
}
