/*
 * Keeps the labels in a table indexed by type, so each label's digit must equal its position for
 * typeOf to undo label.
 */
#include "panels/toolkit/ConnectionTypeLabels.h"

namespace {

const char* const Labels[ConnectionTypeLabels::Count] = {"0 - None", "1 - Local", "2 - Modem", "3 - CSD",
                                                         "4 - TCP/IP", "5 - GPRS", "6 - CRA LINK"};

} // namespace

const char* ConnectionTypeLabels::label(int type)
{
    return type >= 0 && type < Count ? Labels[type] : nullptr;
}

wxArrayString ConnectionTypeLabels::all()
{
    wxArrayString labels;
    for (const char* text : Labels) {
        labels.Add(text);
    }
    return labels;
}

int ConnectionTypeLabels::typeOf(const std::string& label)
{
    // Empty text counts as type 0; "4 - TCP/IP" gives '4' - '0' = 4.
    return label.empty() ? 0 : label[0] - '0';
}
