#pragma once
// One measure on the "Outputs" or "Analogl Measures" page: the measure's
// description beside its computed value. Read-only; the redraw pass after a
// state read refreshes the value.

#include <wx/panel.h>

class CMesura;
class wxBoxSizer;
class wxStaticText;

class CPanelMesura : public wxPanel {
public:
    static const wxSize DefaultSize;

    CPanelMesura(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = wxPanelNameStr);

    // Binds the measure (lent by the component's state) and builds the row.
    bool setMesura(CMesura* measure);
    CMesura* getMesura() const { return mesura; }

    // Value label := the computed value, or "-" while the measure cannot be
    // computed; false without a measure or its label.
    bool showValues();
    // The row writes nothing back.
    bool readValues() { return true; }

    wxStaticText* getDescrLabel() const { return descrLabel; }
    wxStaticText* getValueLabel() const { return valueLabel; }

private:
    void build();

    CMesura* mesura = nullptr;
    wxStaticText* descrLabel = nullptr;
    wxStaticText* valueLabel = nullptr;
    wxBoxSizer* sizer = nullptr;
};
