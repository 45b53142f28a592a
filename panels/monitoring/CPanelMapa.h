#pragma once
// One map of a component's graphic maps: the map image scaled to fit the view
// and, on it, an icon per element of that map drawn by its kind and live
// flags. In view mode a left press shows what an element stands for and a
// right click offers its command (bypass or restore the zone, enable or
// disable the output or relay), sent through the controller. In edit mode
// the view places, drags and deletes elements straight in the container.
//
// Element positions are image pixels (the icon's top-left corner in the
// unscaled image); the view converts mouse points with the scale of its last
// paint. Every record is lent: the container owns the elements.

#include "panels/monitoring/AliasNames.h"
#include "panels/monitoring/MapPictures.h"

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class CEstat;
class CGestor;
class CGrafic;
class CMapElement;
class wxDC;
class wxMenu;
class wxStaticText;
class wxTimer;
class wxTimerEvent;

class CPanelMapa : public wxScrolledWindow {
public:
    static const wxSize DefaultSize;
    // Hit test and placement treat every icon as this many image pixels.
    static constexpr int IconSpan = 22;
    // Half the span: a placed icon is centred on the pointer.
    static constexpr int IconHalf = 11;
    static constexpr int BlinkMilliseconds = 500;
    static constexpr int NameCount = AliasNames::Count;

    // Placement modes of a pending new element.
    enum PlaceMode { PlaceNone = 0, PlaceZone = 1, PlaceOutput = 2, PlaceRelay = 3 };

    // Pop-up commands and the blink timer.
    static const wxWindowID TimerId;
    static const wxWindowID BypassRestoreId;
    static const wxWindowID DisableId;
    static const wxWindowID EnableId;

    CPanelMapa(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxSIMPLE_BORDER,
               const wxString& name = "scrolledWindow");
    ~CPanelMapa() override;

    // Icon files of an element kind (1 to 9); empty for any other kind.
    static std::string normalIconFile(int kind);
    static std::string activeIconFile(int kind);
    // The picture of an icon file; not ok when the file is missing or is
    // no PNG, which is reported nowhere.
    static wxBitmap loadIcon(const std::string& file);
    // "Flood" ... "Relay" for kinds 1 to 9, "-" for any other.
    static std::string kindName(int kind);

    // Refuses a negative index; else shows that map (image, elements).
    bool setMapIndex(int index);
    int getMapIndex() const { return mapIndex; }
    bool setGrafic(CGrafic* container);
    bool setState(CEstat* record);
    bool setGestor(CGestor* controller);
    // Entry i (0 to 31) of the zone, area and output name lists.
    bool setName(const std::string& zone, const std::string& area, const std::string& output, int i);
    bool setEditMode(bool on);
    bool isEditMode() const { return editMode; }

    // The decoded map images this view takes its image from, lent by its
    // page so that all its views share them; else the view's own.
    void setPictures(MapPictures* shared);
    // Stores the path as the image of the shown map and loads it afresh.
    bool setMapFile(const std::string& path);
    // Replaces the image, decoding the file afresh; false for an empty path
    // or a file that is no GIF.
    bool loadMapImage(const std::string& path);

    // Edit mode only: the next left click places an element of that kind for
    // the zone, output or relay; off cancels a pending placement.
    void beginPlaceZone(bool on, int kind, int zone);
    void beginPlaceOutput(bool on, int kind, int output);
    void beginPlaceRelay(bool on, int kind, int relay);
    // Edit mode only: the next left click on an element deletes it.
    void setDeleteMode(bool on);

    // Lists the container's elements of this map and gives them their icons;
    // drops any pending action and the information box.
    void rebuildElements();

    // Draws the image and the icons onto dc, as the paint handler does, and
    // starts or stops the blink timer.
    void drawMap(wxDC& dc);
    // The pop-up of the selected element; null when its kind has none. The
    // caller deletes it.
    wxMenu* createPopupMenu() const;

    const std::vector<CMapElement*>& getElements() const { return elements; }
    const wxBitmap* getMapBitmap() const { return mapBitmap.get(); }
    float getScale() const { return scaleX; }
    int getPlaceMode() const { return placeMode; }
    bool isDeleteMode() const { return deleteMode; }
    bool isDragging() const { return dragging; }
    CMapElement* getSelected() const { return selected; }
    wxStaticText* getInfoBox() const { return infoText; }
    bool isBlinking() const;
    // The element under a window point, by the scale of the last paint.
    CMapElement* hitTest(int px, int py) const;

private:
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onRightUp(wxMouseEvent& event);
    void onTimer(wxTimerEvent& event);
    void onBypassRestore(wxCommandEvent& event);
    void onEnable(wxCommandEvent& event);
    void onDisable(wxCommandEvent& event);

    void beginPlace(bool on, PlaceMode mode, int kind, int index);
    void placeElement(int ix, int iy);
    void deleteElement(CMapElement* element);
    void showInfo(int px, int py);
    void deleteInfoBox();
    // The information box's text and the colour of the state it names
    // (wxNullColour for a kind without a state).
    std::string infoFor(const CMapElement& element, wxColour& colour) const;
    void sendOutputCommand(int index, bool on);
    void showError() const;
    void defaultCursor();
    void handCursor();
    int toImage(int windowCoordinate, float scale) const;

    // The image of the shown map, as its decoded images hold it: a map
    // already decoded is not decoded again when shown again.
    void showMapImage(const std::string& path);

    std::shared_ptr<const wxBitmap> mapBitmap;
    MapPictures ownPictures;
    MapPictures* pictures = &ownPictures;
    CGrafic* grafic = nullptr;
    std::vector<CMapElement*> elements;
    int mapIndex = -1;
    int placeMode = PlaceNone;
    bool dragging = false;
    bool editMode = false;
    bool deleteMode = false;
    int placeKind = 0;
    int placeZone = 0;
    int placeOutput = 0;
    int placeRelay = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    CMapElement* selected = nullptr;
    wxStaticText* infoText = nullptr;
    std::unique_ptr<wxTimer> blinkTimer;
    CEstat* state = nullptr;
    CGestor* gestor = nullptr;
    AliasNames::Table zoneNames;
    AliasNames::Table areaNames;
    AliasNames::Table outputNames;

    wxDECLARE_EVENT_TABLE();
};
