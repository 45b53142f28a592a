#include "tests/gui/GtkInput.h"

#include <wx/dialog.h>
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
}

namespace {

constexpr int GtkDirTabForward = 0;
constexpr int GtkDirTabBackward = 1;
constexpr int GtkMessageQuestion = 2;

// The first widget of a type under a native window, or null.
struct Search {
    GType type;
    GType container;
    GtkWidget* found;
};

void visit(GtkWidget* widget, void* data)
{
    auto* search = static_cast<Search*>(data);
    if (widget == nullptr || search->found != nullptr) {
        return;
    }
    if (g_type_check_instance_is_a(widget, search->type)) {
        search->found = widget;
    } else if (g_type_check_instance_is_a(widget, search->container)) {
        gtk_container_forall(widget, &visit, search);
    }
}

GtkWidget* find(GtkWidget* top, const char* type)
{
    Search search{g_type_from_name(type), g_type_from_name("GtkContainer"), nullptr};
    if (top != nullptr && search.type != 0) {
        visit(top, &search);
    }
    return search.found;
}

} // namespace

bool GtkInput::isMapped(wxWindow* window)
{
    return window->GetHandle() != nullptr && gtk_widget_get_mapped(window->GetHandle());
}

bool GtkInput::pressEnter(wxWindow* window)
{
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
        if (messageType != 0 && g_type_check_instance_is_a(window, messageType) &&
            gtk_window_get_transient_for(window) == dialog->GetHandle() && gtk_widget_get_mapped(window)) {
            message = window;
        }
    }
    g_list_free(toplevels);
    if (message == nullptr) {
        return Message::None;
    }
    int type = 0;
    g_object_get(message, "message-type", &type, nullptr);
    if (type == GtkMessageQuestion) {
        gtk_dialog_response(message, ResponseAccept);
        return Message::Question;
    }
    gtk_dialog_response(message, ResponseCancel);
    return Message::Error;
}

void GtkInput::pressTab(wxWindow* window, bool forward)
{
    gtk_widget_child_focus(window->GetHandle(), forward ? GtkDirTabForward : GtkDirTabBackward);
}

bool GtkInput::dragScrollBar(wxWindow* window, double fraction)
{
    GtkRange* bar = window->m_scrollBar[wxWindow::ScrollDir_Vert];
    if (bar == nullptr) {
        return false;
    }
    void* adjustment = gtk_range_get_adjustment(bar);
    const double run = gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
    if (run <= 0) {
        return false;
    }
    gtk_range_set_value(bar, run * fraction);
    return true;
}
