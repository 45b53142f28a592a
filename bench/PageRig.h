#pragma once
// The program's main window on a model of its own whose pages stack many
// rows: a group of mixed code rows, an analog page of mixed measure rows and
// a file group of plain and web-server file rows, all of one row count. The
// folder holds the icons, the default settings and the generated model, and
// is the working directory while the rig lives, as the program folder is.
//
// showPage selects a tree item the way a click does and lets the toolkit lay
// out and paint the page, so that what it returns is the time an installer
// waits after the click.

#include "app/MyApp.h"
#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"

#include <wx/app.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

class PageRig {
public:
    static constexpr const char* CodesItem = "Codes";
    static constexpr const char* MeasuresItem = "Analog data";
    static constexpr const char* FilesItem = "Files";

    explicit PageRig(int rows)
    {
        namespace fs = std::filesystem;
        previous_ = fs::current_path();
        char pattern[] = "/tmp/kestrin-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        const fs::path data = KESTRIN_DATA;
        fs::create_directory_symlink(data / "icons", fs::path(folder_) / "icons");
        fs::copy_file(data / "config.xml", fs::path(folder_) / "config.xml");
        fs::create_directory(fs::path(folder_) / "models");
        fs::current_path(folder_);

        const std::string model = "ROWS" + std::to_string(rows);
        writeModel("models/" + model + "-1.xml", model, rows);
        frame_ = MyApp::startUp(folder_, {});
        settle();
        if (!frame_->getGestor()->newInstallation(model, "1"))
            error_ = frame_->getGestor()->getLastError();
        settle();
    }
    ~PageRig()
    {
        frame_->Destroy();
        flush();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    PageRig(const PageRig&) = delete;
    PageRig& operator=(const PageRig&) = delete;

    // Why the installation of the generated model could not be created;
    // empty when it was.
    const std::string& error() const { return error_; }

    struct Times {
        // Seconds from the click until the selection's handler returns, the
        // page built.
        double built = 0;
        // Seconds from the click until the page is laid out and painted.
        double shown = 0;
    };

    Times showPage(const std::string& label)
    {
        Times times;
        const wxTreeItemId item = find(label);
        if (!item.IsOk()) {
            error_ = "no tree item " + label;
            return times;
        }
        const auto start = std::chrono::steady_clock::now();
        frame_->getTree()->SelectItem(item);
        times.built = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        settle();
        times.shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return times;
    }

    // Back to the installation's root, whose page is empty.
    void leavePage()
    {
        frame_->getTree()->SelectItem(frame_->getTree()->GetRootItem());
        settle();
    }

private:
    // The code types of a group of a large panel, in turn: decimal, nibble,
    // string, bit mask and quarter-hour.
    static void writeCode(std::ofstream& out, int i)
    {
        static const char* const types[] = {"decimal", "nibble4", "string", "bitmask", "horaquart"};
        static const char* const values[] = {"30", "1234", "Zone name", "10100000", "22:30"};
        const int kind = i % 5;
        // The frames reach EEPROM addresses up to 1FFF: past 1,900 rows the
        // codes share bytes, which opening a page never looks at.
        char address[8];
        std::snprintf(address, sizeof address, "%04X", 0x0100 + i * 4 % 0x1E00);
        out << "\t\t<codi id=\"c" << i << "\">\n\t\t\t<descr>Code " << i << "</descr>\n";
        if (kind == 3) {
            for (int bit = 1; bit <= 8; ++bit)
                out << "\t\t\t<bitdescr bit=\"" << bit << "\">Option " << bit << "</bitdescr>\n";
        }
        out << "\t\t\t<tipus>" << types[kind] << "</tipus>\n\t\t\t<eeprom>" << address
            << "</eeprom>\n\t\t\t<kpaddress" << (i % 7 == 0 ? " usuari=\"1\"" : "") << ">" << address
            << "</kpaddress>\n\t\t\t<val>" << values[kind] << "</val>\n\t\t</codi>\n";
    }

    // Zone lines, monitored voltages and temperatures, in turn.
    static void writeMeasure(std::ofstream& out, int i)
    {
        static const char* const opening[] = {"<tcvzona formula=\"A\">", "<tcvmonitor>", "<tcvmonitor>"};
        static const char* const closing[] = {"</tcvzona>", "</tcvmonitor>", "</tcvmonitor>"};
        static const char* const units[] = {"Ohm", "V", "C"};
        const int kind = i % 3;
        out << "\t" << opening[kind] << "\n\t\t<mesura" << (kind == 2 ? " formula=\"TEMP\"" : "")
            << ">\n\t\t\t<offset>" << i % 8 << "</offset>\n\t\t\t<descr>Measure " << i
            << "</descr>\n\t\t\t<unitats>" << units[kind] << "</unitats>\n\t\t</mesura>\n\t" << closing[kind]
            << "\n";
    }

    // Plain files, every tenth a web-server image.
    static void writeFile(std::ofstream& out, int i)
    {
        out << "\t\t<fitxer id=\"f" << i << "\"" << (i % 10 == 0 ? " caract=\"ROM\"" : "") << ">\n\t\t\t<index>"
            << i + 1 << "</index>\n\t\t\t<long>1</long>\n\t\t\t<sector>" << i
            << "</sector>\n\t\t\t<descr>File " << i << "</descr>\n\t\t</fitxer>\n";
    }

    static void writeModel(const std::string& path, const std::string& model, int rows)
    {
        std::ofstream out(path);
        out << "<model id=\"" << model << "\" versio=\"1\">\n\t<descr>" << model
            << " panel</descr>\n\t<zones>8</zones>\n\t<arees>2</arees>\n\t<vrxzona>0</vrxzona>\n"
               "\t<busdir>01</busdir>\n\t<grup id=\"codis\">\n\t\t<descr>"
            << CodesItem << "</descr>\n";
        for (int i = 0; i < rows; ++i)
            writeCode(out, i);
        out << "\t</grup>\n\t<grup-flash id=\"fitxers\">\n\t\t<descr>" << FilesItem
            << "</descr>\n\t\t<addrbase>1000</addrbase>\n";
        for (int i = 0; i < rows; ++i)
            writeFile(out, i);
        out << "\t</grup-flash>\n\t<analogic>\n\t\t<vdd>3.3</vdd>\n\t</analogic>\n";
        for (int i = 0; i < rows; ++i)
            writeMeasure(out, i);
        out << "</model>\n";
    }

    static void flush()
    {
        for (int i = 0; i < 3; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            wxTheApp->Yield(true);
        }
    }
    // Lets the toolkit handle what a click leaves waiting: sizing, idle
    // work and painting.
    void settle()
    {
        flush();
        frame_->Update();
    }

    wxTreeItemId find(const std::string& label) const
    {
        wxTreeCtrl* tree = frame_->getTree();
        std::function<wxTreeItemId(wxTreeItemId)> search = [&](wxTreeItemId item) -> wxTreeItemId {
            if (tree->GetItemText(item) == toWx(label))
                return item;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
                 child = tree->GetNextChild(item, cookie)) {
                const wxTreeItemId found = search(child);
                if (found.IsOk())
                    return found;
            }
            return wxTreeItemId();
        };
        return search(tree->GetRootItem());
    }

    std::filesystem::path previous_;
    std::string folder_;
    MyFrame* frame_ = nullptr;
    std::string error_;
};
