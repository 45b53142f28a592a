/*
 * Forms a tree of groups, each listing codes and subgroups through plain pointers that this code
 * never deletes. Edits are not recorded in the group: isModified asks the codes and then the
 * subgroups, and clearModified and resetToDefaults walk down the same way. The tree must therefore
 * have no cycles, or these walks would not end.
 */
#include "model/CGrup.h"

#include "model/CCodi.h"

#include <algorithm>

bool CGrup::setDescr(std::string_view text)
{
    descr = text;
    return true;
}

bool CGrup::setId(std::string_view text)
{
    id = text;
    return true;
}

bool CGrup::setBusDir(std::string_view text)
{
    busDir = text;
    return true;
}

void CGrup::setParent(CGrup* group)
{
    parent = group;
}

bool CGrup::setBits()
{
    bits = true;
    return true;
}

bool CGrup::setSeguits()
{
    seguits = true;
    return true;
}

bool CGrup::setNoRecv()
{
    norecv = true;
    return true;
}

bool CGrup::setNoSend()
{
    nosend = true;
    return true;
}

bool CGrup::setGirat(bool on)
{
    girat = on;
    return true;
}

bool CGrup::setDistancia(int32_t bytes)
{
    // Negative distances are stored as 0 and still reported as accepted.
    distancia = bytes > 0 ? bytes : 0;
    return true;
}

const std::string& CGrup::getBitDescr(int i) const
{
    // An invalid index gives the text of bit 0, so the reference is valid for any i.
    return (i >= 0 && i < BitCount) ? bitDescr[static_cast<size_t>(i)] : bitDescr[0];
}

bool CGrup::setBitDescr(int i, std::string_view text)
{
    if (i < 0 || i >= BitCount)
        return false;
    bitDescr[static_cast<size_t>(i)] = text;
    return true;
}

int CGrup::addCode(CCodi* code)
{
    codes.push_back(code);
    return static_cast<int>(codes.size()) - 1;
}

int CGrup::addSubgroup(CGrup* group)
{
    // The pointer is used at once and must not be null; the link set here is what getParent-style
    // upward access would follow.
    group->setParent(this);
    subgroups.push_back(group);
    return static_cast<int>(subgroups.size()) - 1;
}

CCodi* CGrup::getCode(int i) const
{
    return (i >= 0 && i < getCodeCount()) ? codes[static_cast<size_t>(i)] : nullptr;
}

CGrup* CGrup::getSubgroup(int i) const
{
    return (i >= 0 && i < getSubgroupCount()) ? subgroups[static_cast<size_t>(i)] : nullptr;
}

bool CGrup::isModified() const
{
    for (const CCodi* code : codes)
        if (code->isModified())
            return true;
    for (const CGrup* group : subgroups)
        if (group->isModified())
            return true;
    return false;
}

void CGrup::clearModified()
{
    for (CCodi* code : codes)
        code->clearModified();
    for (CGrup* group : subgroups)
        group->clearModified();
}

bool CGrup::resetToDefaults()
{
    for (CCodi* code : codes)
        code->resetToDefault();
    for (CGrup* group : subgroups)
        group->resetToDefaults();
    return true;
}

void CGrup::setBlockImage(const uint8_t* bytes, int32_t count)
{
    if (count <= 0)
        return;
    // The image grows but does not shrink: 4 bytes given to an 8-byte image replace bytes 0 to 3
    // and leave 4 to 7 as they were.
    if (blockImage.size() < static_cast<size_t>(count))
        blockImage.resize(static_cast<size_t>(count), 0);
    std::copy(bytes, bytes + count, blockImage.begin());
}

void CGrup::clear()
{
    blockImage.clear();
    codes.clear();
    subgroups.clear();
    descr.clear();
    busDir.clear();
    for (std::string& text : bitDescr)
        text.clear();
    parent = nullptr;
    bits = false;
    seguits = false;
    norecv = false;
    girat = false;
}
