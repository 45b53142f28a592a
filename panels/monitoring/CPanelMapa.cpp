/*
 * Draws one map with its elements' icons and turns mouse input into edits or panel commands. The
 * container owns the elements; this view lists plain pointers to those of its map number and
 * rebuilds that list when the map or container is set or an element is placed. Painting computes
 * the scale that fits the image to the window, and the mouse handlers divide by that scale to get
 * back to image pixels. Edit mode changes the container directly, through a pending placement, a
 * pending deletion or a drag. In view mode a click sets the selected element, which the pop-up
 * menu and its command handlers then read.
 */
#include "panels/monitoring/CPanelMapa.h"

#include "panels/toolkit/ImageFile.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "model/CEstat.h"
#include "model/CGrafic.h"
#include "model/CMapElement.h"
#include "model/Helpers.h"
#include "panels/monitoring/CLentProgress.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <algorithm>
#include <functional>

namespace {

// One row per element kind: the word shown in the information box, then the picture files without
// their folder, which normalIconFile and activeIconFile put in front.
struct KindIcons {
    const char* name;
    const char* normal;
    const char* active;
};

// By map element kind 1 to 9: the sensors show their alarm picture, the
// horn its sounding one, outputs and relays their switched-on one.
const KindIcons kindIcons[] = {
    {"Flood", "sensoraigua.png", "alarmaaigua.png"},
    {"Gas", "sensorgas.png", "alarmagas.png"},
    {"Fire", "sensorfoc.png", "alarmafoc.png"},
    {"Contact", "sensorcontacte.png", "alarmacontacte.png"},
    {"Infrared", "sensorinfraroig.png", "alarmainfraroig.png"},
    {"Beam", "sensorbarrera.png", "alarmabarrera.png"},
    {"horn", "sortidasirena.png", "alarmasirena.png"},
    {"Output", "sortidanormal.png", "activatnormal.png"},
    {"Relay", "sortidarele.png", "activatrele.png"},
};

// The table is indexed by distance from MapElementFlood, so its rows must keep the order of the
// kind constants and those must stay consecutive. With kinds 1 to 9, kind 3 reads row 2, "Fire".
// Any other kind gives null, which every caller checks.
const KindIcons* iconsOf(int kind)
{
    if (kind < MapElementFlood || kind > MapElementRelay) {
        return nullptr;
    }
    return &kindIcons[kind - MapElementFlood];
}

// Relies on the sensor kinds forming one unbroken run from Flood to Beam; a new sensor kind placed
// outside it would get neither the bypass command nor a zone line in the information box.
bool isSensor(int kind)
{
    return kind >= MapElementFlood && kind <= MapElementBeam;
}

// The handle is never null, even when the file could not be read: it then holds a bitmap that is
// not ok, which bitmapOf turns into null for the drawing code.
CMapElement::BitmapHandle iconHandle(const std::string& file)
{
    return std::make_shared<wxBitmap>(CPanelMapa::loadIcon(file));
}

// The cast takes for granted that whatever was stored in an element is a wxBitmap, as iconHandle
// makes it. The pointer is borrowed from the handle and lives only as long as the element keeps
// that handle.
const wxBitmap* bitmapOf(const CMapElement::BitmapHandle& handle)
{
    auto* bitmap = static_cast<const wxBitmap*>(handle.get());
    return bitmap != nullptr && bitmap->IsOk() ? bitmap : nullptr;
}

} // namespace

const wxSize CPanelMapa::DefaultSize(350, 30);
// The ids are defined above the event table on purpose: the table copies their values when it is
// initialised, and statics of one source file are initialised in the order they are written.
const wxWindowID CPanelMapa::TimerId = wxNewId();
const wxWindowID CPanelMapa::BypassRestoreId = wxNewId();
const wxWindowID CPanelMapa::DisableId = wxNewId();
const wxWindowID CPanelMapa::EnableId = wxNewId();

wxBEGIN_EVENT_TABLE(CPanelMapa, wxScrolledWindow)
    EVT_PAINT(CPanelMapa::onPaint)
    EVT_LEFT_DOWN(CPanelMapa::onLeftDown)
    EVT_LEFT_UP(CPanelMapa::onLeftUp)
    EVT_RIGHT_DOWN(CPanelMapa::onRightDown)
    EVT_RIGHT_UP(CPanelMapa::onRightUp)
    EVT_TIMER(CPanelMapa::TimerId, CPanelMapa::onTimer)
    EVT_MENU(CPanelMapa::BypassRestoreId, CPanelMapa::onBypassRestore)
    EVT_MENU(CPanelMapa::EnableId, CPanelMapa::onEnable)
    EVT_MENU(CPanelMapa::DisableId, CPanelMapa::onDisable)
wxEND_EVENT_TABLE()

CPanelMapa::CPanelMapa(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
    : wxScrolledWindow(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style,
                       name)
{
    SetScrollRate(20, 20);
    Scroll(0, 0);
    // The view is the timer's owner, so ticks arrive as timer events with TimerId and reach
    // onTimer through the event table. drawMap alone starts it.
    blinkTimer = std::make_unique<wxTimer>(this, TimerId);
}

// The elements themselves are left alone, since the container owns them; only the list of pointers
// goes. The information box is a child window of this view and is destroyed here while the view
// still exists.
CPanelMapa::~CPanelMapa()
{
    blinkTimer->Stop();
    elements.clear();
    deleteInfoBox();
}

std::string CPanelMapa::normalIconFile(int kind)
{
    const KindIcons* icons = iconsOf(kind);
    return icons == nullptr ? std::string() : std::string("icons/grafic/") + icons->normal;
}

std::string CPanelMapa::activeIconFile(int kind)
{
    const KindIcons* icons = iconsOf(kind);
    return icons == nullptr ? std::string() : std::string("icons/grafic/") + icons->active;
}

wxBitmap CPanelMapa::loadIcon(const std::string& file)
{
    // A missing icon file is no reason for a message box on every repaint.
    const wxImage image = ImageFile::read(file, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

std::string CPanelMapa::kindName(int kind)
{
    const KindIcons* icons = iconsOf(kind);
    return icons == nullptr ? std::string("-") : std::string(icons->name);
}

// ---------------------------------------------------------------------------
// Binding

bool CPanelMapa::setMapIndex(int index)
{
    if (index < 0) {
        return false;
    }
    mapIndex = index;
    // The index may be set before or after the container. Without a container it is only stored,
    // and setGrafic loads the image later; whichever of the two calls comes second does the
    // loading.
    if (grafic != nullptr) {
        showMapImage(grafic->getMapFile(mapIndex));
        rebuildElements();
        Refresh(true);
    }
    return true;
}

bool CPanelMapa::setGrafic(CGrafic* container)
{
    grafic = container;
    rebuildElements();
    if (grafic != nullptr && mapIndex >= 0) {
        showMapImage(grafic->getMapFile(mapIndex));
    }
    return true;
}

void CPanelMapa::setPictures(MapPictures* shared)
{
    // Passing null returns the view to its own pictures, so the pointer is never null. Shared
    // pictures are not owned and must outlive every image request this view makes.
    pictures = shared != nullptr ? shared : &ownPictures;
}

bool CPanelMapa::setState(CEstat* record)
{
    state = record;
    return true;
}

bool CPanelMapa::setGestor(CGestor* controller)
{
    gestor = controller;
    return true;
}

bool CPanelMapa::setName(const std::string& zone, const std::string& area, const std::string& output, int i)
{
    // An index outside the tables is skipped and still answered with true, so the result does not
    // tell whether the names were stored.
    if (i < 0 || i >= NameCount) {
        return true;
    }
    zoneNames[i] = zone;
    areaNames[i] = area;
    outputNames[i] = output;
    return true;
}

bool CPanelMapa::setEditMode(bool on)
{
    editMode = on;
    return true;
}

bool CPanelMapa::setMapFile(const std::string& path)
{
    // The path goes into the container before the image is decoded, so it stays stored even when
    // loading fails and false is returned.
    if (grafic != nullptr && mapIndex >= 0) {
        grafic->setMapFile(mapIndex, path);
    }
    return loadMapImage(path);
}

bool CPanelMapa::loadMapImage(const std::string& path)
{
    // The old image is dropped first: after an empty path the view has no bitmap at all, and
    // drawMap then draws nothing.
    mapBitmap.reset();
    if (path.empty()) {
        return false;
    }
    mapBitmap = pictures->reload(mapIndex, path);
    return mapBitmap->IsOk();
}

void CPanelMapa::showMapImage(const std::string& path)
{
    mapBitmap.reset();
    if (!path.empty()) {
        mapBitmap = pictures->get(mapIndex, path);
    }
}

// ---------------------------------------------------------------------------
// Pending actions

void CPanelMapa::beginPlaceZone(bool on, int kind, int zone)
{
    beginPlace(on, PlaceZone, kind, zone);
}

void CPanelMapa::beginPlaceOutput(bool on, int kind, int output)
{
    beginPlace(on, PlaceOutput, kind, output);
}

void CPanelMapa::beginPlaceRelay(bool on, int kind, int relay)
{
    beginPlace(on, PlaceRelay, kind, relay);
}

// Shared by the three placement calls. It only records what to place; the element is created by
// placeElement at the next left click. Just the index belonging to the mode is stored, and
// placeMode decides later which of the three is read.
void CPanelMapa::beginPlace(bool on, PlaceMode mode, int kind, int index)
{
    if (!editMode) {
        return;
    }
    if (!on) {
        defaultCursor();
        placeMode = PlaceNone;
        return;
    }
    handCursor();
    placeKind = kind;
    switch (mode) {
    case PlaceZone:
        placeZone = index;
        break;
    case PlaceOutput:
        placeOutput = index;
        break;
    case PlaceRelay:
        placeRelay = index;
        break;
    case PlaceNone:
        break;
    }
    placeMode = mode;
}

void CPanelMapa::setDeleteMode(bool on)
{
    if (!editMode) {
        return;
    }
    if (on) {
        handCursor();
    } else {
        defaultCursor();
    }
    // A pending placement is dropped in both cases, because onLeftDown looks at placeMode before
    // deleteMode and would place an element instead of deleting one.
    placeMode = PlaceNone;
    deleteMode = on;
}

// Every pointer into the container is renewed here, so the selection and any drag are given up
// along with the list. The scale returns to 1 until the next paint works it out again. Icons are
// read from their files for each listed element on every call, which makes this too costly for a
// paint handler.
void CPanelMapa::rebuildElements()
{
    if (grafic == nullptr) {
        return;
    }
    elements.clear();
    placeMode = PlaceNone;
    placeKind = 0;
    placeZone = 0;
    placeOutput = 0;
    placeRelay = 0;
    selected = nullptr;
    dragging = false;
    deleteMode = false;
    scaleX = 1.0f;
    scaleY = 1.0f;
    deleteInfoBox();
    for (int i = 0; i < grafic->getElementCount(); ++i) {
        CMapElement* element = grafic->getElement(i);
        // Elements of the other maps stay in the container untouched; each view picks out its own
        // by map number.
        if (element->getMapNumber() != mapIndex) {
            continue;
        }
        if (iconsOf(element->getType()) != nullptr) {
            element->setBitmap(iconHandle(normalIconFile(element->getType())));
            element->setActiveBitmap(iconHandle(activeIconFile(element->getType())));
        }
        elements.push_back(element);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void CPanelMapa::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    drawMap(dc);
}

void CPanelMapa::drawMap(wxDC& dc)
{
    // No bitmap object means no image was chosen, and the icons are left out too. A bitmap that
    // exists but failed to decode goes on: its elements are drawn at scale 1 without a background.
    if (!mapBitmap) {
        return;
    }
    scaleX = 1.0f;
    scaleY = 1.0f;
    const bool imageOk = mapBitmap->IsOk();
    if (imageOk && mapBitmap->GetWidth() >= 1 && mapBitmap->GetHeight() >= 1) {
        const wxSize window = GetSize();
        // The smaller ratio lets the whole image fit without distortion. An 800 by 600 image in a
        // 400 by 450 view gives 0.5 and 0.75, so 0.5 is used and the drawing covers 400 by 300.
        // Both axes share the value.
        const float scale = std::min(static_cast<float>(window.GetWidth()) / mapBitmap->GetWidth(),
                                     static_cast<float>(window.GetHeight()) / mapBitmap->GetHeight());
        // A view not laid out yet has no size; its clicks must still map
        // onto the image.
        if (scale > 0.0f) {
            scaleX = scale;
            scaleY = scale;
        }
    }
    // From here on all drawing is in image pixels: element positions go to the dc unchanged and
    // the dc scales icons, frames and circles with the map.
    dc.SetUserScale(scaleX, scaleY);
    if (imageOk) {
        // A plan's transparent pixels leave the view's background, erased
        // before the paint, as it is.
        dc.DrawBitmap(*mapBitmap, 0, 0, true);
    }

    bool blink = false;
    for (CMapElement* element : elements) {
        const int x = element->getPosX();
        const int y = element->getPosY();
        const wxBitmap* normal = bitmapOf(element->getBitmap());
        const wxBitmap* active = bitmapOf(element->getActiveBitmap());
        const wxBitmap* shown = normal;
        // A failing element keeps its normal picture and gets the red cross below instead.
        // Detection without alarm also keeps the normal picture, even when the active flag is set.
        // Edit mode ignores the live flags.
        if (!editMode && element->isAlarm() && !element->isFailure()) {
            shown = active;
        } else if (!editMode && element->isActive() && !element->isFailure() && !element->isDetecting()) {
            shown = active;
        }
        const int bw = shown != nullptr ? shown->GetWidth() : IconSpan;
        const int bh = shown != nullptr ? shown->GetHeight() : IconSpan;
        if (shown != nullptr) {
            dc.DrawBitmap(*shown, x, y, true);
        } else {
            // A kind without icons (or missing icon files) still shows where
            // it can be picked and deleted.
            dc.SetPen(*wxGREY_PEN);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(x, y, bw, bh);
        }
        if (editMode) {
            continue;
        }
        // Not reported by this connection's panel: a dotted frame, no state.
        if (!element->isReported()) {
            dc.SetPen(wxPen(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(x - 2, y - 2, bw + 4, bh + 4);
            continue;
        }
        const int cx = x + bw / 2;
        const int cy = y + bh / 2;
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The order sets the priority: failure hides alarm and detection, and these hide the plain
        // active ring. An alarm draws two circles, 32 and 36 across, where detection alone draws
        // one.
        if (element->isFailure()) {
            dc.SetPen(*wxRED_PEN);
            dc.DrawLine(x, y, x + bw, y + bh);
            dc.DrawLine(x + bw, y, x, y + bh);
            blink = true;
        } else if (element->isDetecting() || element->isAlarm()) {
            dc.SetPen(*wxRED_PEN);
            dc.DrawEllipse(cx - 16, cy - 16, 32, 32);
            if (element->isAlarm()) {
                dc.DrawEllipse(cx - 18, cy - 18, 36, 36);
            }
        } else if (element->isActive()) {
            dc.SetPen(*wxGREEN_PEN);
            dc.DrawEllipse(cx - 14, cy - 14, 28, 28);
        }
    }
    // The dc belongs to the caller, so it is handed back unscaled.
    dc.SetUserScale(1.0, 1.0);

    // Only a failing element keeps the view ticking; each tick repaints.
    if (editMode || !blink) {
        if (blinkTimer->IsRunning()) {
            blinkTimer->Stop();
        }
    } else if (!blinkTimer->IsRunning()) {
        blinkTimer->Start(BlinkMilliseconds, wxTIMER_CONTINUOUS);
    }
}

bool CPanelMapa::isBlinking() const
{
    return blinkTimer->IsRunning();
}

// The repaint runs drawMap, which reads the flags again and stops the timer itself once no element
// is failing.
void CPanelMapa::onTimer(wxTimerEvent&)
{
    Refresh(true);
}

// ---------------------------------------------------------------------------
// Mouse

int CPanelMapa::toImage(int windowCoordinate, float scale) const
{
    // The fraction is cut off: window 100 at scale 0.75 is image pixel 133. The scale must not be
    // 0, which drawMap ensures by taking over only values above it.
    return static_cast<int>(windowCoordinate / scale);
}

// The test square is IconSpan wide whatever the real picture size, with both edges included: an
// icon at x 50 is hit from 50 to 72. Where icons overlap, the first in list order is returned.
CMapElement* CPanelMapa::hitTest(int px, int py) const
{
    const int ix = toImage(px, scaleX);
    const int iy = toImage(py, scaleY);
    for (CMapElement* element : elements) {
        const int x = element->getPosX();
        const int y = element->getPosY();
        if (x <= ix && ix <= x + IconSpan && y <= iy && iy <= y + IconSpan) {
            return element;
        }
    }
    return nullptr;
}

void CPanelMapa::onLeftDown(wxMouseEvent& event)
{
    const int px = event.GetX();
    const int py = event.GetY();
    if (!editMode) {
        showInfo(px, py);
        return;
    }
    // A pending placement comes before everything else, so a click on an existing icon still
    // places the new one there. Deletion comes next, and only a click with neither pending starts
    // a drag.
    if (placeMode != PlaceNone) {
        placeElement(toImage(px, scaleX), toImage(py, scaleY));
        return;
    }
    CMapElement* element = hitTest(px, py);
    if (element == nullptr) {
        return;
    }
    if (deleteMode) {
        deleteElement(element);
        return;
    }
    selected = element;
    dragging = true;
    handCursor();
}

// Takes the clicked point in image pixels and moves it by half an icon: a click at (100, 80)
// stores the corner (89, 69). The new element passes to the container, and rebuildElements then
// finds it there and gives it its icons.
void CPanelMapa::placeElement(int ix, int iy)
{
    if (grafic == nullptr) {
        return;
    }
    auto element = std::make_unique<CMapElement>();
    element->setType(placeKind);
    element->setPosition(ix - IconHalf, iy - IconHalf);
    element->setMapNumber(mapIndex);
    switch (placeMode) {
    case PlaceZone:
        element->setZone(placeZone);
        break;
    case PlaceOutput:
        element->setOutput(placeOutput);
        break;
    case PlaceRelay:
        element->setRelay(placeRelay);
        break;
    default:
        break;
    }
    grafic->addElement(std::move(element));
    // A new icon shows the state last read, as those placed before it do.
    if (state != nullptr) {
        state->refreshMapElements();
    }
    rebuildElements();
    defaultCursor();
    placeMode = PlaceNone;
    Refresh(true);
}

void CPanelMapa::deleteElement(CMapElement* element)
{
    // The view's own pointers go first, since the element may no longer exist once the container
    // has removed it.
    elements.erase(std::remove(elements.begin(), elements.end(), element), elements.end());
    if (selected == element) {
        selected = nullptr;
    }
    grafic->removeElement(element);
    defaultCursor();
    placeMode = PlaceNone;
    deleteMode = false;
    Refresh(true);
}

void CPanelMapa::onLeftUp(wxMouseEvent& event)
{
    if (!editMode) {
        deleteInfoBox();
        defaultCursor();
        return;
    }
    if (dragging) {
        if (selected != nullptr) {
            // The drag writes the position once, on release, with the icon centred on the pointer.
            // At scale 0.5 a release at window (100, 60) is image (200, 120) and stores (189,
            // 109). The position is set on the element directly, so the container has to be told
            // that it changed.
            selected->setPosition(toImage(event.GetX(), scaleX) - IconHalf, toImage(event.GetY(), scaleY) - IconHalf);
            if (grafic != nullptr)
                grafic->setModified();
        }
        dragging = false;
        defaultCursor();
        Refresh(true);
    }
    // A click in delete mode ends it, on an element or beside one.
    if (deleteMode) {
        deleteMode = false;
        placeMode = PlaceNone;
        defaultCursor();
    }
}

void CPanelMapa::onRightDown(wxMouseEvent& event)
{
    // A right press during a drag abandons it. The element has not moved yet, because only
    // onLeftUp stores a position, and with the flag cleared that release changes nothing.
    if (dragging) {
        dragging = false;
        defaultCursor();
        Refresh(true);
        return;
    }
    if (placeMode != PlaceNone) {
        if (editMode) {
            defaultCursor();
            placeMode = PlaceNone;
        }
        return;
    }
    if (deleteMode) {
        if (editMode) {
            defaultCursor();
            placeMode = PlaceNone;
            deleteMode = false;
        }
        return;
    }
    // With nothing pending, the right button shows the information box in edit mode, where the
    // left one is taken by dragging. onRightUp closes it again.
    if (editMode) {
        showInfo(event.GetX(), event.GetY());
    }
}

void CPanelMapa::onRightUp(wxMouseEvent& event)
{
    deleteInfoBox();
    defaultCursor();
    if (editMode) {
        return;
    }
    // The menu and its command handlers work on this selection, so it has to be set before the
    // menu is built. A right click beside all elements clears it and opens nothing.
    selected = hitTest(event.GetX(), event.GetY());
    if (selected == nullptr) {
        return;
    }
    std::unique_ptr<wxMenu> menu(createPopupMenu());
    if (menu) {
        PopupMenu(menu.get());
    }
}

// Builds a single entry whose wording and id follow the element's flags at this moment. Enable and
// Disable have separate ids, so the handler sends the direction the user saw even if the state
// changes while the menu is open.
wxMenu* CPanelMapa::createPopupMenu() const
{
    if (selected == nullptr) {
        return nullptr;
    }
    const int kind = selected->getType();
    wxWindowID id;
    const char* label;
    if (isSensor(kind)) {
        id = BypassRestoreId;
        label = selected->isBypassed() ? "Restore" : "Bypass";
    } else if (kind >= MapElementHorn && kind <= MapElementRelay) {
        id = selected->isActive() ? DisableId : EnableId;
        label = selected->isActive() ? "Disable" : "Enable";
    } else {
        return nullptr;
    }
    auto* menu = new wxMenu;
    menu->Append(id, label, label);
    return menu;
}

// ---------------------------------------------------------------------------
// Information box

std::string CPanelMapa::infoFor(const CMapElement& element, wxColour& colour) const
{
    const int kind = element.getType();
    std::string text = " ";
    std::string word;
    if (isSensor(kind)) {
        if (element.isBypassed()) {
            word = "Bypassed";
        } else if (element.isFailure()) {
            word = "Failure";
        } else if (element.isAlarm()) {
            word = "Alarm";
        } else if (element.isDetecting()) {
            word = "Detecting";
        } else {
            word = "ok";
        }
        text += AliasNames::at(zoneNames, element.getZone()) + ": " + intToString(element.getZone() + 1);
    } else if (kind == MapElementHorn || kind == MapElementOutput) {
        word = element.isActive() ? "Enabled" : "Disabled";
        text += AliasNames::at(outputNames, element.getOutput()) + ": " + intToString(element.getOutput() + 1);
    } else if (kind == MapElementRelay) {
        word = element.isActive() ? "Active" : "Inactive";
        // Relay names follow the outputs' in the one output list.
        const int outputs = state != nullptr ? state->getOutputCount() : 0;
        // With 16 outputs, relay 2 takes its name from entry 18 of the list but is shown as number
        // 3. Without a state record the output count is taken as 0.
        text += AliasNames::at(outputNames, outputs + element.getRelay()) + ": " + intToString(element.getRelay() + 1);
    }
    // A point this connection's panel has not reported has no state yet.
    if (!element.isReported() && !word.empty()) {
        // Clearing the word keeps the state line empty and also leaves the colour unset, so
        // showInfo keeps the box's default background.
        word.clear();
        text += " \n State: \n";
    }
    if (!word.empty()) {
        text += " \n State: " + word + " \n";
    }
    text += " Type: " + kindName(kind) + " ";

    if (word == "Bypassed") {
        colour = *wxLIGHT_GREY;
    } else if (word == "Failure" || word == "Alarm" || word == "Detecting" || word == "Enabled" ||
               word == "Active") {
        colour = *wxRED;
    } else if (!word.empty()) {
        colour = *wxBLUE;
    } else {
        colour = wxNullColour;
    }
    return text;
}

// Also sets the selection, to null when nothing is hit. Any earlier box is removed before a new
// one is made, as infoText can track only one.
void CPanelMapa::showInfo(int px, int py)
{
    selected = hitTest(px, py);
    if (selected == nullptr) {
        return;
    }
    SetCursor(wxCursor(wxCURSOR_QUESTION_ARROW));
    deleteInfoBox();
    infoText = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(px + 5, py + 5), wxSize(1, -1),
                                wxDOUBLE_BORDER);
    infoText->SetForegroundColour(*wxWHITE);
    infoText->SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                             "Times New Roman"));
    wxColour colour;
    infoText->SetLabel(toWx(infoFor(*selected, colour)));
    if (colour.IsOk()) {
        infoText->SetBackgroundColour(colour);
    }
    // The toolkit may size the box by its text before the large font takes
    // effect; the box is made as large as the whole text in that font.
    {
        wxClientDC dc(this);
        dc.SetFont(infoText->GetFont());
        wxCoord textWidth = 0;
        wxCoord textHeight = 0;
        dc.GetMultiLineTextExtent(infoText->GetLabel(), &textWidth, &textHeight);
        // What the border adds around the client area is added to the measured text, and the
        // larger of that and the present size is kept, so the box never shrinks.
        const wxSize border = infoText->GetSize() - infoText->GetClientSize();
        const wxSize fitted = infoText->GetSize();
        infoText->SetSize(std::max(fitted.GetWidth(), textWidth + border.GetWidth()),
                          std::max(fitted.GetHeight(), textHeight + border.GetHeight()));
    }
    // Near the right or bottom edge the box moves in to end inside the view.
    const wxSize view = GetSize();
    const wxSize box = infoText->GetSize();
    // Each edge is handled by itself. In a view 300 wide, a box 120 wide opened at x 250 would end
    // at 375, so it moves to 179. The second check keeps the x the first may have changed.
    if (px + 5 + box.GetWidth() > view.GetWidth()) {
        infoText->Move(view.GetWidth() - box.GetWidth() - 1, py + 5);
    }
    if (py + 5 + box.GetHeight() > view.GetHeight()) {
        infoText->Move(infoText->GetPosition().x, view.GetHeight() - box.GetHeight() - 1);
    }
}

void CPanelMapa::deleteInfoBox()
{
    if (infoText != nullptr) {
        infoText->Destroy();
        // The pointer is cleared because this runs from many places, often with no box open.
        infoText = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Commands

void CPanelMapa::showError() const
{
    // Needs a controller; both callers return early when there is none.
    wxMessageBox(toWx(gestor->getLastError()), "Error", wxOK | wxCENTRE);
}

void CPanelMapa::onBypassRestore(wxCommandEvent&)
{
    if (selected == nullptr || gestor == nullptr || state == nullptr) {
        return;
    }
    const int zones = state->getZoneCount();
    const int zone = selected->getZone();
    // An element whose zone the panel does not have has nothing to toggle.
    if (zone < 0 || zone >= zones) {
        return;
    }
    // One bit per zone, rounded up to whole bytes, lowest bit first. With 20 zones the mask has 3
    // bytes, and zone 10 sets bit 2 of byte 1, the value 4. Only this zone's bit is set because
    // the command toggles: the same call bypasses or restores.
    std::vector<unsigned char> mask(static_cast<size_t>((zones + 7) / 8), 0);
    mask[static_cast<size_t>(zone / 8)] = static_cast<unsigned char>(1u << (zone % 8));
    // The command reads the state back after its last frame itself.
    if (!gestor->toggleZoneBypass(mask, zones)) {
        showError();
    }
    Refresh(true);
}

void CPanelMapa::onEnable(wxCommandEvent&)
{
    if (selected != nullptr) {
        // Relays are numbered apart from outputs, so the index comes from a different field; a
        // horn is switched through its output number.
        const bool relay = selected->getType() == MapElementRelay;
        sendOutputCommand(relay ? selected->getRelay() : selected->getOutput(), true);
    }
}

void CPanelMapa::onDisable(wxCommandEvent&)
{
    if (selected != nullptr) {
        const bool relay = selected->getType() == MapElementRelay;
        sendOutputCommand(relay ? selected->getRelay() : selected->getOutput(), false);
    }
}

// Sends the switch and then reads the states back, one call after another; the first failure skips
// all that follow. The index must match the selected element's type, which decides between relay
// and output.
void CPanelMapa::sendOutputCommand(int index, bool on)
{
    if (gestor == nullptr || selected == nullptr) {
        return;
    }
    const bool relay = selected->getType() == MapElementRelay;
    // The switch and the three reads share one dialog, lent to the controller.
    CLentProgress lent(*gestor, "Sending...", 13);
    // A line lost between two of the calls was told by the window's link
    // tick, which noticed it; the calls after it would only be refused.
    const bool connectedAtStart = gestor->isConnected();
    bool told = false;
    bool ok = true;
    auto next = [&](const std::function<bool()>& call) {
        if (!ok) {
            return;
        }
        // Applies only if the line was up at the start. When it was down from the beginning, the
        // calls run and their failure is reported below in the usual way.
        if (connectedAtStart && !gestor->isConnected()) {
            ok = false;
            told = true;
            return;
        }
        ok = call();
    };
    ok = relay ? gestor->setRelay(index, on) : gestor->setOutput(index, on);
    // No state reply answers a switch, on the local bus either: the state is
    // asked for.
    next([this] { return gestor->readState(false); });
    next([this] { return gestor->receiveOutputStates(); });
    next([this] { return gestor->receiveRelayStates(); });
    // The controller is free again before the box asks for the user.
    lent.takeBack();
    if (!ok && !told) {
        showError();
    }
    Refresh(true);
}

// ---------------------------------------------------------------------------
// Cursors

void CPanelMapa::defaultCursor()
{
    SetCursor(wxNullCursor);
}

void CPanelMapa::handCursor()
{
    SetCursor(wxCursor(wxCURSOR_HAND));
}
