/*
 * Edits one web-server image file: picks an existing image or compiles a new one, and shows the
 * values found in its header. Binding a file builds the controls, so showing and reading values
 * fail until then. Browse and a successful compile end the same way: they drop the data the file
 * object holds, give it the new path, select it and refresh the row. The header values are worked
 * out from the raw bytes by a static function that needs no controls.
 */
#include "panels/programming/CPanelWebserver.h"

#include "panels/toolkit/Text1252.h"
#include "model/CFitxer.h"
#include "model/Helpers.h"
#include "panels/toolkit/ChosenFile.h"
#include "panels/programming/PanelGeometry.h"
#include "platform/DynamicLibrary.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

const wxSize CPanelWebserver::DefaultSize(300, 25);
const wxWindowID CPanelWebserver::ID_BROWSE = wxNewId();
const wxWindowID CPanelWebserver::ID_COMPILE = wxNewId();
const wxWindowID CPanelWebserver::ID_DIR = wxNewId();
const char* const CPanelWebserver::LibraryName = "libkrobel.so";
const char* const CPanelWebserver::LogFileName = "log.txt";

namespace {

// The order is that of the array headerTexts returns; a caption moved here without its value would
// label another one.
const char* const Captions[CPanelWebserver::HeaderFieldCount] = {
    "ID", "Version", "Date", "Time", "FAT size", "Numer of files", "Data size", "Sectors",
};
const char* const NoValue = " - ";
// Images are named *.rom whatever the case of the name.
const char* const ImageWildcard = "*.rom;*.ROM";

// The compiler's export: the three leading numbers are its mode, options and
// log level; then source folder, image file and log file.
using CompileFunction = int (*)(int, int, int, const char*, const char*, const char*);

// Four header bytes as text, ending early at a zero byte.
std::string fourCharacters(const uint8_t* bytes)
{
    // A field that uses its four bytes has no terminator, so the count ends the loop as well: 'a',
    // 'b', 0, 'c' gives "ab".
    std::string text;
    for (int i = 0; i < 4 && bytes[i] != 0; ++i) {
        text += static_cast<char>(bytes[i]);
    }
    return text;
}

uint32_t littleEndian32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned before its shift: a plain byte would become a signed int,
    // and 128 or more shifted by 24 would not fit it. Bytes 0, 2, 0, 0 give 2 << 8 = 512.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// What a failed compile means, by the compiler's result: the number alone
// would leave the installer guessing. The log file names the file at fault.
std::string compileFailure(int result, const std::string& folder, const std::string& image)
{
    std::string why;
    switch (result) {
    case -2:
        why = folder.empty() ? "No source folder given" : "The source folder does not exist or is not a folder: " + folder;
        break;
    case -3:
        why = "A file of the source folder cannot be read (see " + std::string(CPanelWebserver::LogFileName) + ")";
        break;
    case -4:
        why = "A file's path inside the source folder is longer than 55 characters (see " +
              std::string(CPanelWebserver::LogFileName) + ")";
        break;
    case -5:
        why = "The image would be 4 GB or more";
        break;
    case -6:
        why = "The image file cannot be written: " + image;
        break;
    case -8:
        why = "A file's name has characters outside Windows-1252 (see " + std::string(CPanelWebserver::LogFileName) +
              ")";
        break;
    // Results without a text of their own land here; the number in the message's first line still
    // tells them apart.
    default:
        why = "The image compiler failed (see " + std::string(CPanelWebserver::LogFileName) + ")";
        break;
    }
    return "Error! #" + intToString(result) + "\n" + why;
}

void message(const std::string& text)
{
    wxMessageBox(toWx(text), wxMessageBoxCaptionStr, wxOK | wxCENTRE);
}

} // namespace

// The table copies the id values when it is initialised at start-up, so the ids, which wxNewId
// also hands out at start-up, must stay defined above it in the same source.
wxBEGIN_EVENT_TABLE(CPanelWebserver, wxPanel)
    EVT_BUTTON(CPanelWebserver::ID_BROWSE, CPanelWebserver::onBrowse)
    EVT_BUTTON(CPanelWebserver::ID_DIR, CPanelWebserver::onDir)
    EVT_BUTTON(CPanelWebserver::ID_COMPILE, CPanelWebserver::onCompile)
wxEND_EVENT_TABLE()

CPanelWebserver::CPanelWebserver(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 long style, const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    pageSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(pageSizer);
    // The file row's sizer is made before there is a file and joins the page in build; until then
    // no other sizer or window owns it.
    fileRowSizer = new wxBoxSizer(wxHORIZONTAL);
}

CPanelWebserver::~CPanelWebserver()
{
    // Never handed to the page sizer when no file was bound.
    if (fitxer == nullptr) {
        delete fileRowSizer;
    }
}

bool CPanelWebserver::setFitxer(CFitxer* file)
{
    // The file is stored first because build reads it. Build creates a new set of controls
    // whenever it runs, so bind one file per panel.
    fitxer = file;
    if (fitxer != nullptr) {
        build();
    }
    return true;
}

void CPanelWebserver::build()
{
    SetBackgroundColour(wxColour(221, 221, 221));
    // The controls of the shared file row are kept here so that fileControls can hand the same set
    // to showFileRow and readFileRow later.
    const CPanelFitxer::FileControls built = CPanelFitxer::buildFileRow(this, fileRowSizer, *fitxer, ID_BROWSE);
    checkBox = built.checkBox;
    label = built.label;
    pathText = built.pathText;
    browseButton = built.browseButton;
    pageSizer->Add(fileRowSizer, 0, wxEXPAND, 0);

    for (int i = 0; i < HeaderFieldCount; ++i) {
        // The width of 1 leaves the sharing of the row to the proportions 3 and 2, so the values
        // line up in a column whatever the length of the captions. wxST_NO_AUTORESIZE keeps a
        // later SetLabel from resizing the control.
        headerCaptions[i] = new wxStaticText(this, wxID_ANY, toWx(std::string(" ") + Captions[i]),
                                             wxDefaultPosition, wxSize(1, -1),
                                             wxSIMPLE_BORDER | wxST_NO_AUTORESIZE);
        headerValues[i] = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, -1),
                                           wxSIMPLE_BORDER | wxST_NO_AUTORESIZE);
        headerRowSizers[i] = new wxBoxSizer(wxHORIZONTAL);
        headerRowSizers[i]->Add(headerCaptions[i], 3, wxLEFT, 2);
        // The value's right-hand place comes from its proportion.
        headerRowSizers[i]->Add(headerValues[i], 2, wxLEFT, 2);
        pageSizer->Add(headerRowSizers[i], 0, wxEXPAND | wxTOP, 5);
    }

    dirText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, -1), wxSUNKEN_BORDER);
    auto* dirButton = new wxButton(this, ID_DIR, "...");
    auto* compileButton = new wxButton(this, ID_COMPILE, "Compile");
    auto* dirRowSizer = new wxBoxSizer(wxHORIZONTAL);
    dirRowSizer->Add(dirText, 3, wxALL, 5);
    dirRowSizer->Add(dirButton, 0, wxTOP | wxBOTTOM, 5);
    dirRowSizer->Add(compileButton, 1, wxALL, 5);
    pageSizer->Add(dirRowSizer, 0, wxEXPAND, 0);

    pageSizer->Layout();
    // The default size placed the row; its height on the page is what its
    // ten lines need.
    SetMinSize(wxDefaultSize);
    showValues();
}

wxStaticText* CPanelWebserver::getHeaderCaption(int i) const
{
    // Before the build a valid index gives null too, as the array starts out empty.
    return i >= 0 && i < HeaderFieldCount ? headerCaptions[i] : nullptr;
}

wxStaticText* CPanelWebserver::getHeaderValue(int i) const
{
    return i >= 0 && i < HeaderFieldCount ? headerValues[i] : nullptr;
}

std::array<std::string, CPanelWebserver::HeaderFieldCount> CPanelWebserver::headerTexts(const uint8_t* header,
                                                                                       int32_t length)
{
    std::array<std::string, HeaderFieldCount> texts;
    // The last number ends at byte 16 + 4 * 3 + 4 = 32, so a shorter header is not read at all,
    // not even for the fields it does hold.
    if (header == nullptr || length < ShownHeaderBytes) {
        texts.fill(NoValue);
        return texts;
    }
    std::string version = "X.X";
    // 48 is the character '0', so bytes 1 and 4 make "1.4". The result is a digit for byte values
    // 0 to 9.
    version[0] = static_cast<char>(48 + header[4]);
    version[2] = static_cast<char>(48 + header[5]);
    texts[0] = fourCharacters(header);
    texts[1] = version;
    texts[2] = fourCharacters(header + 8);
    texts[3] = fourCharacters(header + 12);
    for (int i = 0; i < 4; ++i) {
        // The four numbers lie one after the other at offsets 16, 20, 24 and 28 and fill texts 4
        // to 7.
        texts[4 + i] = uintToString(littleEndian32(header + 16 + 4 * i));
    }
    return texts;
}

void CPanelWebserver::showHeader()
{
    const uint8_t* image = fitxer->getData();
    // Without data the length is 0 and headerTexts returns the placeholder for each field, which
    // also wipes the values of an image shown earlier.
    const int32_t length = image != nullptr ? fitxer->getDataLength() : 0;
    const std::array<std::string, HeaderFieldCount> texts = headerTexts(image, length);
    for (int i = 0; i < HeaderFieldCount; ++i) {
        if (headerValues[i] != nullptr) {
            headerValues[i]->SetLabel(toWx(texts[i]));
        }
    }
}

bool CPanelWebserver::showValues()
{
    if (fitxer == nullptr) {
        return false;
    }
    CPanelFitxer::showFileRow(fileControls(), *fitxer);
    showHeader();
    return true;
}

bool CPanelWebserver::readValues()
{
    if (fitxer == nullptr) {
        return false;
    }
    // The header values are for display, so nothing of them is read back.
    return CPanelFitxer::readFileRow(fileControls(), *fitxer);
}

void CPanelWebserver::onBrowse(wxCommandEvent&)
{
    if (fitxer == nullptr) {
        return;
    }
    wxFileDialog dialog(this, "FLASH file (ROM)", wxEmptyString, wxEmptyString, ImageWildcard, wxFD_OPEN);
    std::string path;
    // A cancelled dialog or a refused path leaves the file object as it was, with the data it
    // holds.
    if (dialog.ShowModal() != wxID_OK || !ChosenFile::take(dialog, path)) {
        return;
    }
    // Chosen again under the same name, the file may be another one now:
    // what was read of it before is dropped.
    fitxer->freeData();
    fitxer->setFileName(path);
    fitxer->setSelected(true);
    showValues();
}

std::string CPanelWebserver::folderName() const
{
    return "Source folder of " + fitxer->getDescr();
}

void CPanelWebserver::onDir(wxCommandEvent&)
{
    if (dirText == nullptr) {
        return;
    }
    wxDirDialog dialog(this, "Dir", wxEmptyString, wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize);
    std::string folder;
    if (dialog.ShowModal() == wxID_OK && ChosenFile::toProgramPath(dialog.GetPath(), folder, folderName())) {
        // ChangeValue sets the text without sending a text event, unlike SetValue.
        dirText->ChangeValue(toWx(folder));
    }
}

void CPanelWebserver::onCompile(wxCommandEvent&)
{
    if (fitxer == nullptr || dirText == nullptr) {
        return;
    }
    // Loaded for this compile only: a library replaced in the program folder
    // is picked up at the next press.
    DynamicLibrary library;
    // The library and its export are checked before the save dialog opens, so the installer does
    // not choose an image name for a compile that cannot run.
    if (!library.open(LibraryName)) {
        message("DLL Error");
        return;
    }
    // The pointer leads into the library, so the library object must stay in scope until the call
    // below has returned.
    auto compile = reinterpret_cast<CompileFunction>(library.symbol("Compile"));
    if (compile == nullptr) {
        message("DLL Error #2");
        return;
    }
    std::string folder;
    // The folder may have been typed by hand, so it goes through the same conversion as one picked
    // in the dialog.
    if (!ChosenFile::toProgramPath(dirText->GetValue(), folder, folderName())) {
        return;
    }

    wxFileDialog dialog(this, "FLASH file (ROM)", wxEmptyString, wxEmptyString, ImageWildcard, wxFD_SAVE);
    std::string image;
    if (dialog.ShowModal() != wxID_OK || !ChosenFile::take(dialog, image)) {
        return;
    }
    SetCursor(wxCursor(wxCURSOR_WAIT));
    // The call runs on this thread and the window does not respond until it returns, hence the
    // wait cursor around it.
    const int result = compile(0, 0, 1, folder.c_str(), image.c_str(), LogFileName);
    SetCursor(wxNullCursor);

    // Zero and positive results count as success. After a failure the row keeps its earlier file,
    // path and data.
    if (result < 0) {
        message(compileFailure(result, folder, image));
        return;
    }
    // The same path may hold a new image: read it again.
    fitxer->freeData();
    fitxer->setFileName(image);
    fitxer->setSelected(true);
    showValues();
    // The compile itself went well, but an image larger than the row's space
    // would only be refused at Send: say so while the folder is at hand.
    if (fitxer->isLargerThanSpace()) {
        message("ok\n" + fitxer->largerThanSpaceText() + "\nThe image cannot be sent until it fits its space.");
        return;
    }
    message("ok");
}
