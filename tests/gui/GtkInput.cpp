/*
 * Drives native GTK widgets behind wx windows: it finds them by type name, answers native dialogs,
 * moves scroll bars and delivers made-up key events. Most calls go straight to GTK and take effect
 * before they return; dragScrollBar first runs the event loop until the layout shows the bar. Keys
 * travel from typeKeys through pressKey to sendKey, which builds and dispatches one event at a
 * time.
 */
#include "tests/gui/GtkInput.h"

#include "tests/gui/GuiHarness.h"

#include <wx/dialog.h>
#include <wx/utils.h>
#include <wx/window.h>

// The project builds against the toolkit, which hides GTK's headers; the
// tests link GTK itself and declare the few calls they make.
extern "C" {
struct GList {
    void* data;
    GList* next;
    GList* prev;
};
using GType = unsigned long;
GType g_type_from_name(const char* name);
int g_type_check_instance_is_a(void* instance, GType type);
void g_signal_emit_by_name(void* instance, const char* signal, ...);
void g_object_get(void* object, const char* property, ...);
void g_list_free(GList* list);
int gtk_widget_get_mapped(GtkWidget* widget);
int gtk_widget_get_child_visible(GtkWidget* widget);
int gtk_widget_child_focus(GtkWidget* widget, int direction);
void gtk_container_forall(GtkWidget* container, void (*visit)(GtkWidget*, void*), void* data);
int gtk_window_activate_default(GtkWidget* window);
GList* gtk_window_list_toplevels();
GtkWidget* gtk_window_get_transient_for(GtkWidget* window);
GtkWidget* gtk_window_get_focus(GtkWidget* window);
const char* gtk_entry_get_text(GtkWidget* entry);
int gtk_editable_get_selection_bounds(GtkWidget* editable, int* start, int* end);
void gtk_editable_delete_selection(GtkWidget* editable);
void gtk_dialog_response(GtkWidget* dialog, int response);
void gtk_range_set_value(GtkRange* range, double value);
void* gtk_range_get_adjustment(GtkRange* range);
double gtk_adjustment_get_upper(void* adjustment);
double gtk_adjustment_get_page_size(void* adjustment);
struct GdkKeymapKey {
    unsigned keycode;
    int group;
    int level;
};
// GDK's key event; the first members of the event union.
struct KeyEventFields {
    int type;
    void* window;
    signed char sendEvent;
    unsigned time;
    unsigned state;
    unsigned keyval;
    int length;
    char* string;
    unsigned short hardwareKeycode;
    unsigned char group;
    unsigned isModifier : 1;
};
void* gdk_event_new(int type);
void gdk_event_free(void* event);
void gdk_event_set_device(void* event, void* device);
void* gdk_display_get_default();
void* gdk_display_get_default_seat(void* display);
void* gdk_seat_get_keyboard(void* seat);
void* gdk_keymap_get_for_display(void* display);
int gdk_keymap_get_entries_for_keyval(void* keymap, unsigned keyval, GdkKeymapKey** keys, int* count);
void* gtk_widget_get_window(GtkWidget* widget);
GtkWidget* gtk_widget_get_toplevel(GtkWidget* widget);
int gtk_widget_is_ancestor(GtkWidget* widget, GtkWidget* ancestor);
void gtk_main_do_event(void* event);
void* g_object_ref(void* object);
char* g_strdup(const char* text);
void g_free(void* memory);
}

namespace {

constexpr int GtkDirTabForward = 0;
constexpr int GtkDirTabBackward = 1;
constexpr int GtkMessageQuestion = 2;
constexpr int GdkKeyPress = 8;
constexpr int GdkKeyRelease = 9;
constexpr unsigned KeyShift = 0xffe1;

// The first widget of a type under a native window, or null.
struct Search {
    GType type;
    GType container;
    GtkWidget* found;
};

// Depth first, a widget before its children. gtk_container_forall cannot be stopped midway, so
// once something is found the remaining calls return at once.
void visit(GtkWidget* widget, void* data)
{
    auto* search = static_cast<Search*>(data);
    if (widget == nullptr || search->found != nullptr) {
        return;
    }
    if (g_type_check_instance_is_a(widget, search->type)) {
        search->found = widget;
    } else if (g_type_check_instance_is_a(widget, search->container)) {
        // Unlike gtk_container_foreach, this also reaches a container's internal children, of
        // which composite widgets are built.
        gtk_container_forall(widget, &visit, search);
    }
}

GtkWidget* find(GtkWidget* top, const char* type)
{
    Search search{g_type_from_name(type), g_type_from_name("GtkContainer"), nullptr};
    // The type is 0 while GTK has not registered that name, and then no widget of it can exist.
    if (top != nullptr && search.type != 0) {
        visit(top, &search);
    }
    return search.found;
}

// GTK's key bindings go by the key's place on the keyboard, as a real key
// press carries it.
unsigned short keycodeOf(unsigned key)
{
    unsigned short keycode = 0;
    GdkKeymapKey* keys = nullptr;
    int count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), key, &keys,
                                          &count) &&
        count > 0) {
        // The first key that yields the symbol is taken, whatever its group and level. With no
        // such key the code stays 0.
        keycode = static_cast<unsigned short>(keys[0].keycode);
    }
    g_free(keys);
    return keycode;
}

void sendKey(void* target, int type, unsigned key, unsigned short keycode, unsigned state, bool modifier)
{
    void* event = gdk_event_new(type);
    auto* fields = static_cast<KeyEventFields*>(event);
    // The event gives its window and text back when freed.
    fields->window = g_object_ref(target);
    fields->sendEvent = 0;
    fields->time = 0;
    fields->state = state;
    fields->keyval = key;
    // Only printable ASCII carries text: 'a' (0x61) gives "a" with length 1, while Shift (0xffe1)
    // gives an empty string with length 0.
    const char text[2] = {key >= 0x20 && key < 0x7f ? static_cast<char>(key) : '\0', '\0'};
    fields->string = g_strdup(text);
    fields->length = text[0] != '\0' ? 1 : 0;
    fields->hardwareKeycode = keycode;
    fields->group = 0;
    fields->isModifier = modifier ? 1 : 0;
    // A new event has no device, so it is given the seat's keyboard, as a real key press would
    // have.
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    // Dispatches at once instead of queueing, so the handlers have run before the event is freed
    // and before the next key is sent.
    gtk_main_do_event(event);
    gdk_event_free(event);
}

} // namespace

bool GtkInput::isMapped(wxWindow* window)
{
    return window->GetHandle() != nullptr && gtk_widget_get_mapped(window->GetHandle());
}

bool GtkInput::pressEnter(wxWindow* window)
{
    // Activates the default widget without any key event, so key handlers see nothing. False means
    // that nothing was activated.
    return window->GetHandle() != nullptr && gtk_window_activate_default(window->GetHandle());
}

void GtkInput::respond(wxDialog* dialog, int response)
{
    if (dialog->GetHandle() != nullptr) {
        gtk_dialog_response(dialog->GetHandle(), response);
    }
}

bool GtkInput::typeLocation(wxDialog* dialog, const wxString& text)
{
    // Typing "/" or "~" in the chooser opens its location field with that
    // text: the key binding is the chooser's signal "location-popup", which
    // takes the text to show.
    GtkWidget* chooser = find(dialog->GetHandle(), "GtkFileChooserWidget");
    if (chooser == nullptr) {
        return false;
    }
    // The cast is needed because a variadic call would otherwise receive the buffer object instead
    // of a pointer. The buffer lives until the emission returns.
    g_signal_emit_by_name(chooser, "location-popup", static_cast<const char*>(text.utf8_str()));
    return true;
}

wxString GtkInput::declineCompletion(wxDialog* dialog)
{
    GtkWidget* field = dialog->GetHandle() != nullptr ? gtk_window_get_focus(dialog->GetHandle()) : nullptr;
    if (field == nullptr || !g_type_check_instance_is_a(field, g_type_from_name("GtkEntry"))) {
        return wxString();
    }
    int start = 0;
    int end = 0;
    // The chooser leaves the part it completed selected, so deleting the selection leaves what was
    // typed: "/home/" with characters 3 to 6 selected becomes "/ho". Without a selection the text
    // stays as it is.
    if (gtk_editable_get_selection_bounds(field, &start, &end)) {
        gtk_editable_delete_selection(field);
    }
    return wxString::FromUTF8(gtk_entry_get_text(field));
}

GtkInput::Message GtkInput::answerMessageOn(wxDialog* dialog)
{
    const GType messageType = g_type_from_name("GtkMessageDialog");
    GtkWidget* message = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        auto* window = static_cast<GtkWidget*>(item->data);
        // Only a visible message box belonging to this dialog counts; message boxes of other
        // windows are left alone.
        if (messageType != 0 && g_type_check_instance_is_a(window, messageType) &&
            gtk_window_get_transient_for(window) == dialog->GetHandle() && gtk_widget_get_mapped(window)) {
            message = window;
        }
    }
    // The list is the caller's to free, but the windows in it are not.
    g_list_free(toplevels);
    if (message == nullptr) {
        return Message::None;
    }
    int type = 0;
    // The null ends the variadic list of properties.
    g_object_get(message, "message-type", &type, nullptr);
    if (type == GtkMessageQuestion) {
        gtk_dialog_response(message, ResponseAccept);
        return Message::Question;
    }
    // Every type other than a question is cancelled and reported as an error.
    gtk_dialog_response(message, ResponseCancel);
    return Message::Error;
}

void GtkInput::pressTab(wxWindow* window, bool forward)
{
    gtk_widget_child_focus(window->GetHandle(), forward ? GtkDirTabForward : GtkDirTabBackward);
}

namespace {

GtkRange* scrollBarOf(wxWindow* window, GtkInput::Bar which)
{
    return window->m_scrollBar[which == GtkInput::Bar::Vertical ? wxWindow::ScrollDir_Vert : wxWindow::ScrollDir_Horz];
}

// The largest value the bar can reach when its range starts at 0: an upper bound of 1000 with a
// page of 200 gives 800.
double runOf(GtkRange* bar)
{
    void* adjustment = gtk_range_get_adjustment(bar);
    return gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
}

// True while the window shows that scroll bar with room to scroll: a bar the
// scrolled window keeps hidden is none the installer can drag. GTK shows or
// hides a bar when it next lays the window out, some turns after its range
// changed.
bool scrollBarShown(wxWindow* window, GtkInput::Bar which)
{
    GtkRange* bar = scrollBarOf(window, which);
    return bar != nullptr && gtk_widget_get_child_visible(reinterpret_cast<GtkWidget*>(bar)) && runOf(bar) > 0;
}

} // namespace

bool GtkInput::dragScrollBar(wxWindow* window, double fraction, Bar which)
{
    // GTK shows the bar when it next lays the window out.
    for (int turn = 0; turn < 50 && !scrollBarShown(window, which); ++turn) {
        flushEvents();
        wxMilliSleep(10);
    }
    // The loop also ends when its turns run out, so the bar is tested again.
    if (!scrollBarShown(window, which)) {
        return false;
    }
    GtkRange* bar = scrollBarOf(window, which);
    // With a run of 800, a fraction of 0.5 sets the value 400 and 1.0 goes to the end.
    gtk_range_set_value(bar, runOf(bar) * fraction);
    return true;
}

void GtkInput::pressKey(wxWindow* window, unsigned key, unsigned modifiers)
{
    void* target = window->GetHandle() != nullptr ? gtk_widget_get_window(window->GetHandle()) : nullptr;
    // A widget has no GDK window until it is realized; the key is then dropped without a report.
    if (target == nullptr) {
        return;
    }
    const unsigned short keycode = keycodeOf(key);
    // Shift is a key of its own, down before the key and up after it.
    if ((modifiers & ShiftHeld) != 0) {
        // An event's state holds the modifiers from just before it, so Shift goes down with state
        // 0 and comes up with ShiftHeld.
        sendKey(target, GdkKeyPress, KeyShift, keycodeOf(KeyShift), 0, true);
    }
    sendKey(target, GdkKeyPress, key, keycode, modifiers, false);
    sendKey(target, GdkKeyRelease, key, keycode, modifiers, false);
    if ((modifiers & ShiftHeld) != 0) {
        sendKey(target, GdkKeyRelease, KeyShift, keycodeOf(KeyShift), ShiftHeld, true);
    }
}

void GtkInput::typeKeys(wxWindow* window, const char* text)
{
    // Each byte is sent as one key symbol, which suits ASCII, where the symbol equals the
    // character code. The unsigned cast keeps a high byte from becoming a huge value.
    for (const char* c = text; *c != '\0'; ++c) {
        pressKey(window, static_cast<unsigned char>(*c));
    }
}

bool GtkInput::hasKeyboard(wxWindow* window)
{
    GtkWidget* own = window->GetHandle();
    if (own == nullptr) {
        return false;
    }
    GtkWidget* focus = gtk_window_get_focus(gtk_widget_get_toplevel(own));
    // The focus may sit on an inner widget, since a control's handle can be a container around the
    // part that takes keys. This is the focus within the top-level window, whether or not that
    // window is active.
    return focus != nullptr && (focus == own || gtk_widget_is_ancestor(focus, own));
}
