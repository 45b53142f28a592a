#pragma once
// What the installer's keyboard and mouse do to the toolkit's native widgets:
// the only place the window tests reach GTK itself.

#include <wx/string.h>

class wxDialog;
class wxWindow;

class GtkInput {
public:
    // The answers GTK gives its own dialogs.
    static constexpr int ResponseAccept = -3;
    static constexpr int ResponseCancel = -6;

    // True once the server shows the window.
    static bool isMapped(wxWindow* window);
    // Enter: the window's default button, false when it has none.
    static bool pressEnter(wxWindow* window);
    // Ends a native dialog with the given answer, as its buttons do.
    static void respond(wxDialog* dialog, int response);
    // Typing into a file chooser opens its location field with the text
    // typed; false when the dialog holds no chooser.
    static bool typeLocation(wxDialog* dialog, const wxString& text);
    // The chooser completes a name typed into its location field from the
    // folder's listing once that is loaded, selecting what it added; the
    // installer who typed the whole name deletes the selection. The text the
    // focused field then holds.
    static wxString declineCompletion(wxDialog* dialog);
    // A message GTK shows on top of one of its dialogs: a question (replace
    // the file?) is answered yes, as the installer who typed that name
    // means; an error (no such folder) is dismissed, and the dialog has
    // refused what it was given.
    enum class Message { None, Question, Error };
    static Message answerMessageOn(wxDialog* dialog);
    // Tab (forward) or Shift+Tab in a top-level window.
    static void pressTab(wxWindow* window, bool forward);
    // Keys by GDK's key values, and the modifiers held with them.
    static constexpr unsigned KeyTab = 0xff09;
    static constexpr unsigned KeyShiftTab = 0xfe20;
    static constexpr unsigned KeyLeft = 0xff51;
    static constexpr unsigned KeyUp = 0xff52;
    static constexpr unsigned KeyRight = 0xff53;
    static constexpr unsigned KeyDown = 0xff54;
    static constexpr unsigned KeySpace = 0x20;
    static constexpr unsigned KeyBackSpace = 0xff08;
    // Or'ed with a character's code point: the key value of a character
    // outside the Latin keyboard's keys.
    static constexpr unsigned UnicodeKey = 0x01000000;
    static constexpr unsigned ShiftHeld = 1;
    // A key pressed and released in a top-level window as the keyboard
    // delivers it: GTK offers it to the focused widget and its parents, then
    // to the window's own bindings (Tab moves the focus).
    static void pressKey(wxWindow* window, unsigned key, unsigned modifiers = 0);
    // True when the keyboard goes to the window (or a widget inside it) in
    // its top-level window, as GTK keeps it: the toolkit's own record of the
    // focus follows only while the window is the active one.
    static bool hasKeyboard(wxWindow* window);
    // Printable ASCII text typed key by key into what has the focus.
    static void typeKeys(wxWindow* window, const char* text);
    // Drags the window's vertical (or horizontal) scroll bar to a fraction of
    // its run, once GTK shows it (a bounded wait); false when it shows none
    // or there is nothing to scroll.
    enum class Bar { Vertical, Horizontal };
    static bool dragScrollBar(wxWindow* window, double fraction, Bar which = Bar::Vertical);
};
