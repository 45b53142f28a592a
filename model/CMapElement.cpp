/*
 * Checks the kind, numbers and coordinates of a map icon before storing them, while images and
 * flags are stored as given. The result tells whether the value was taken; a refused number leaves
 * its field as it was.
 */
#include "model/CMapElement.h"

namespace {

// Zero is accepted. The fields start at -1, so a number once stored cannot be made unset again
// through these setters.
bool storeIfNotNegative(int& field, int value)
{
    if (value < 0)
        return false;
    field = value;
    return true;
}

}  // namespace

bool CMapElement::setType(int kind)
{
    // MapElementNone is refused too: a kind can be changed but not removed.
    if (kind < MapElementFlood || kind > MapElementRelay)
        return false;
    kind_ = kind;
    return true;
}

bool CMapElement::setZone(int zone) { return storeIfNotNegative(zone_, zone); }
bool CMapElement::setMapNumber(int map) { return storeIfNotNegative(map_, map); }
bool CMapElement::setOutput(int output) { return storeIfNotNegative(output_, output); }
bool CMapElement::setRelay(int relay) { return storeIfNotNegative(relay_, relay); }
bool CMapElement::setPosX(int x) { return storeIfNotNegative(x_, x); }
bool CMapElement::setPosY(int y) { return storeIfNotNegative(y_, y); }

bool CMapElement::setArea(int area)
{
    // Areas are numbered from 1.
    if (area <= 0)
        return false;
    area_ = area;
    return true;
}

bool CMapElement::setPosition(int x, int y)
{
    // With (5, -1), x becomes 5, y keeps its old value and the result is false.
    return setPosX(x) && setPosY(y);
}

bool CMapElement::setBitmap(const BitmapHandle& bitmap)
{
    bitmap_ = bitmap;
    return true;
}

bool CMapElement::setActiveBitmap(const BitmapHandle& bitmap)
{
    activeBitmap_ = bitmap;
    return true;
}

bool CMapElement::setAlarm(bool on) { alarm_ = on; return true; }
bool CMapElement::setDetecting(bool on) { detecting_ = on; return true; }
bool CMapElement::setBypassed(bool on) { bypassed_ = on; return true; }
bool CMapElement::setFailure(bool on) { failure_ = on; return true; }
bool CMapElement::setActive(bool on) { active_ = on; return true; }
bool CMapElement::setReported(bool on) { reported_ = on; return true; }
