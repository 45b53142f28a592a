/*
 * Fills and reads the fixed tables of display names; both methods keep to the table's bounds,
 * whatever the group's size or the index asked.
 */
#include "panels/monitoring/AliasNames.h"

#include "model/CCodi.h"
#include "model/CGrup.h"
#include "model/Helpers.h"

void AliasNames::fill(Table& names, const CGrup* group, const char* word)
{
    if (group == nullptr) {
        for (int i = 0; i < Count; ++i) {
            names[i] = std::string(word) + " " + intToString(i + 1);
        }
        return;
    }
    for (int i = 0; i < group->getCodeCount() && i < Count; ++i) {
        const CCodi* code = group->getCode(i);
        // A missing code leaves the name at its index as it was.
        if (code != nullptr) {
            names[i] = code->getValue();
        }
    }
}

const std::string& AliasNames::at(const Table& names, int i)
{
    // Static, so the reference returned for a bad index stays valid.
    static const std::string none;
    return i >= 0 && i < Count ? names[i] : none;
}
