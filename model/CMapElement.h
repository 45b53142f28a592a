#pragma once
// One icon on a map image: a sensor on a zone, a horn, an output or a relay,
// with its position and the live flags the state record keeps in step with the
// panel. The two icon images are opaque handles the window layer fills and
// draws; the model only shares them.

#include <memory>

// Kinds of map element; 1 to 6 are sensors on a zone.
enum MapElementKind : int {
    MapElementNone = 0,
    MapElementFlood = 1,
    MapElementGas = 2,
    MapElementFire = 3,
    MapElementContact = 4,
    MapElementInfrared = 5,
    MapElementBeam = 6,
    MapElementHorn = 7,
    MapElementOutput = 8,
    MapElementRelay = 9,
};

class CMapElement
{
public:
    // Shared, reference-counted image data owned by whoever made it.
    using BitmapHandle = std::shared_ptr<void>;

    CMapElement() = default;
    CMapElement(const CMapElement&) = delete;
    CMapElement& operator=(const CMapElement&) = delete;

    bool setType(int kind);
    bool setZone(int zone);
    bool setArea(int area);
    bool setMapNumber(int map);
    bool setOutput(int output);
    bool setRelay(int relay);
    bool setPosX(int x);
    bool setPosY(int y);
    // y is tried only once x was taken; true only when both were.
    bool setPosition(int x, int y);
    bool setBitmap(const BitmapHandle& bitmap);
    bool setActiveBitmap(const BitmapHandle& bitmap);

    bool setAlarm(bool on);
    bool setDetecting(bool on);
    bool setBypassed(bool on);
    bool setFailure(bool on);
    bool setActive(bool on);
    // The live flags come from what the panel of this connection reported;
    // until then they mean nothing.
    bool setReported(bool on);

    int getType() const { return kind_; }
    int getZone() const { return zone_; }
    int getArea() const { return area_; }
    int getMapNumber() const { return map_; }
    int getOutput() const { return output_; }
    int getRelay() const { return relay_; }
    int getPosX() const { return x_; }
    int getPosY() const { return y_; }
    const BitmapHandle& getBitmap() const { return bitmap_; }
    const BitmapHandle& getActiveBitmap() const { return activeBitmap_; }

    bool isAlarm() const { return alarm_; }
    bool isDetecting() const { return detecting_; }
    bool isBypassed() const { return bypassed_; }
    bool isFailure() const { return failure_; }
    bool isActive() const { return active_; }
    bool isReported() const { return reported_; }

private:
    int kind_ = MapElementNone;
    int zone_ = -1;
    int area_ = -1;
    int map_ = -1;
    int output_ = -1;
    int relay_ = -1;
    int x_ = -1;
    int y_ = -1;
    BitmapHandle bitmap_;
    BitmapHandle activeBitmap_;
    bool alarm_ = false;
    bool detecting_ = false;
    bool bypassed_ = false;
    bool failure_ = false;
    bool active_ = false;
    bool reported_ = false;
};
