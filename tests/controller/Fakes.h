/*
 * Implements the controller's interfaces in memory, so that a test can run the controller without
 * a window and then read public fields to see what it did. The controller calls the overridden
 * methods, these store their arguments, and the test inspects the stored values afterwards. Where
 * a hook is set, it runs inside the call, which lets a test act in the middle of an operation.
 * Time does not pass here: the timer never fires by itself and the pump does nothing beyond its
 * hook. Dialogs share the cancel state and the records kept in their factory, so the factory must
 * outlive them.
 */
#pragma once
// Stand-ins for the window layer: a tree, an editing page that records what
// the controller asks of it, timers, progress dialogs, prompts and a log pane.

#include "controller/IPage.h"
#include "controller/IPrompt.h"
#include "controller/ITreeView.h"
#include "platform/IEventPump.h"
#include "platform/ILogSink.h"
#include "platform/IProgress.h"
#include "platform/ITimer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The items lie flat in one map keyed by id, linked to each other by ids both ways, so a test can
// look up an item directly without walking the tree.
class FakeTree : public ITreeView {
public:
    struct Item {
        TreeItemId parent = NoTreeItem;
        std::string label;
        int image = -1;
        int selectedImage = -1;
        std::vector<TreeItemId> children;
        bool expanded = false;
    };

    int addImage(TreeImage picture) override
    {
        images.push_back(picture);
        return static_cast<int>(images.size()) - 1;
    }
    void deleteAllItems() override
    {
        // The hook runs before the map is emptied, so it still sees the old tree and can check
        // what the controller holds at that moment.
        if (onDeleteAll)
            onDeleteAll();
        // nextId goes on counting and the images stay. An id kept from before the clearing
        // therefore matches no item added later.
        items.clear();
        root = NoTreeItem;
    }
    TreeItemId addRoot(const std::string& label, int image, int selectedImage) override
    {
        root = create(NoTreeItem, label, image, selectedImage);
        return root;
    }
    TreeItemId appendItem(TreeItemId parent, const std::string& label, int image, int selectedImage) override
    {
        const TreeItemId id = create(parent, label, image, selectedImage);
        // The item is entered twice, as parent in the child and as child in the parent; both are
        // needed, for walks up and for path() down. Children stay in the order they were appended.
        items[parent].children.push_back(id);
        return id;
    }
    // operator[] makes a blank entry for an id that is not in the map, so a call with a stale id
    // shows up as an extra item instead of an exception.
    void setItemText(TreeItemId item, const std::string& label) override { items[item].label = label; }
    void expand(TreeItemId item) override { items[item].expanded = true; }
    // The root and an unknown id both give NoTreeItem, which ends a walk towards the root.
    TreeItemId getItemParent(TreeItemId item) const override
    {
        auto found = items.find(item);
        return found == items.end() ? NoTreeItem : found->second.parent;
    }

    // The child of parent with that label, NoTreeItem when none.
    TreeItemId child(TreeItemId parent, const std::string& label) const
    {
        auto found = items.find(parent);
        if (found == items.end())
            return NoTreeItem;
        // With two children of the same label the one appended first is found.
        for (TreeItemId id : found->second.children)
            if (items.at(id).label == label)
                return id;
        return NoTreeItem;
    }
    // Follows a path of labels from the root.
    TreeItemId path(const std::vector<std::string>& labels) const
    {
        // An empty list of labels gives the root itself; the first label not found ends the walk
        // with NoTreeItem.
        TreeItemId at = root;
        for (const std::string& label : labels) {
            at = child(at, label);
            if (at == NoTreeItem)
                break;
        }
        return at;
    }
    std::vector<std::string> childLabels(TreeItemId parent) const
    {
        // Unlike child(), this throws std::out_of_range for an unknown parent, because of at().
        std::vector<std::string> labels;
        for (TreeItemId id : items.at(parent).children)
            labels.push_back(items.at(id).label);
        return labels;
    }

    std::map<TreeItemId, Item> items;
    std::vector<TreeImage> images;
    TreeItemId root = NoTreeItem;
    std::function<void()> onDeleteAll;

private:
    TreeItemId create(TreeItemId parent, const std::string& label, int image, int selectedImage)
    {
        const TreeItemId id = nextId++;
        Item& item = items[id];
        item.parent = parent;
        item.label = label;
        item.image = image;
        item.selectedImage = selectedImage;
        return id;
    }
    TreeItemId nextId = 100;
};

// Records every call as one line; "panel" calls also keep the record bound.
class FakePage : public IPage {
public:
    bool readAll() override
    {
        calls.push_back("readAll");
        // The call is recorded before the hook runs, so anything the hook causes comes after
        // "readAll" in the list.
        if (onReadAll)
            onReadAll();
        return true;
    }
    void showAll() override { calls.push_back("showAll"); }
    void clear() override
    {
        // Only what the page shows is dropped. The list of calls and the assembly counts go on, so
        // one test can follow several pages in a row.
        calls.push_back("clear");
        dades = nullptr;
        bound.clear();
        title.clear();
    }
    void setTitle(const std::string& text) override
    {
        calls.push_back("title " + text);
        title = text;
    }
    // Assemblies stay out of the calls: what they tell is which panels were
    // stacked inside one.
    void beginAssembly() override { ++assembling; }
    void endAssembly() override
    {
        // Only the outermost end counts: begin, begin, end, end adds one assembly. An end without
        // a begin is ignored, so the depth never goes below zero.
        if (assembling > 0 && --assembling == 0)
            ++assemblies;
    }
    CDades* getDades() override { return dades; }
    bool addDadesPanel(CDades* record) override
    {
        stacked();
        calls.push_back("dades");
        // Of the add methods only this one sets dades, which getDades() then answers until
        // clear().
        dades = record;
        bound.push_back(record);
        return true;
    }
    int addCodiPanel(CCodi* code) override
    {
        stacked();
        calls.push_back("codi");
        bound.push_back(code);
        // The result is the position in bound, not a count of panels: after one state panel, which
        // binds five pointers, a code panel gets 5.
        return static_cast<int>(bound.size()) - 1;
    }
    bool addBitGrupPanel(CGrup* group) override
    {
        stacked();
        calls.push_back("bitgrup");
        bound.push_back(group);
        return true;
    }
    bool addFlashGrupPanel(CFlashGrup* flash) override
    {
        stacked();
        calls.push_back("flashgrup");
        bound.push_back(flash);
        return true;
    }
    int addMesuraPanel(CMesura* measure) override
    {
        stacked();
        calls.push_back("mesura");
        bound.push_back(measure);
        return static_cast<int>(bound.size()) - 1;
    }
    bool addVRPanel(CEstat* state) override
    {
        stacked();
        calls.push_back("vr");
        bound.push_back(state);
        return true;
    }
    bool addEstatPanel(CEstat* state, CGestor* gestor, CGrup* zones, CGrup* areas, CGrup* outputs) override
    {
        stacked();
        calls.push_back("estat");
        // The order is that of the parameters, and null pointers are kept too, so each argument
        // has a fixed place after the panel's start.
        bound.insert(bound.end(), {state, gestor, zones, areas, outputs});
        return true;
    }
    bool addGraficPanel(CEstat* state, CGestor* gestor, CGrup* zones, CGrup* areas, CGrup* outputs) override
    {
        stacked();
        calls.push_back("grafic");
        bound.insert(bound.end(), {state, gestor, zones, areas, outputs});
        return true;
    }
    bool addEventsPanel(CEvents* events, CGrup* zones, CGrup* areas, CGrup* users) override
    {
        stacked();
        calls.push_back("events");
        bound.insert(bound.end(), {events, zones, areas, users});
        return true;
    }

    std::vector<std::string> calls;
    // Untyped, so that records of different classes fit in one list. They are compared by address
    // and not owned.
    std::vector<const void*> bound;
    std::string title;
    CDades* dades = nullptr;
    std::function<void()> onReadAll;
    int assembling = 0;
    // Assemblies ended.
    int assemblies = 0;
    // Panels added while no assembly was open.
    int stackedOutside = 0;

private:
    // Each add method calls this first, so stackedOutside stays 0 as long as the controller opens
    // an assembly before it adds panels.
    void stacked()
    {
        if (assembling == 0)
            ++stackedOutside;
    }
};

class FakeTimer : public ITimer {
public:
    bool start(int milliseconds) override
    {
        period = milliseconds;
        running = true;
        // A start while already running counts as well, and replaces the period. The period stays
        // readable after stop().
        ++starts;
        return true;
    }
    void stop() override
    {
        running = false;
        ++stops;
    }
    int interval() const override { return period; }
    bool isRunning() const override { return running; }

    int period = 0;
    bool running = false;
    int starts = 0;
    int stops = 0;
};

class FakePump : public IEventPump {
public:
    void yield() override
    {
        // Counted before the hook, so the hook sees 1 on the first call.
        ++yields;
        if (onYield)
            onYield();
    }
    int yields = 0;
    std::function<void()> onYield;
};

// One dialog as the factory opened it; it outlives the dialog object so
// that tests can look at it afterwards.
struct DialogRecord {
    std::string title;
    std::string message;
    int maximum = 0;
    bool elapsedTime = false;
    // values and messages grow together: the same index in both is the same update.
    std::vector<int> values;
    std::vector<std::string> messages;
    bool closed = false;
};

class FakeProgressFactory : public IProgressFactory {
public:
    class Dialog : public IProgress {
    public:
        Dialog(FakeProgressFactory& factory, DialogRecord& record) : factory(factory), record(record) {}
        // Destroying the dialog is what closes it. The record belongs to the factory and stays
        // readable.
        ~Dialog() override { record.closed = true; }
        bool update(int value, const std::string& message) override
        {
            // Recorded before the answer is worked out, so the update that gets cancelled is in
            // the record too.
            record.values.push_back(value);
            record.messages.push_back(message);
            // The hook runs before the cancel state is read: setting cancelled or calling reset()
            // in it already decides this update.
            if (factory.onUpdate)
                factory.onUpdate();
            ++factory.updates;
            // Once Cancel is pressed the dialog answers it until it is reset.
            if (factory.cancelled)
                return false;
            bool cancel = false;
            // Tested before the message below can arm it. With cancelAfterMessage "A", the update
            // showing "A" returns true and the one after it returns false.
            if (factory.cancelArmed) {
                factory.cancelArmed = false;
                cancel = true;
            }
            if (!factory.cancelAfterMessage.empty() && message == factory.cancelAfterMessage) {
                factory.cancelAfterMessage.clear();
                factory.cancelArmed = true;
            }
            // updates is at least 1 here, which is why a cancelAtUpdate of 0 never matches.
            // cancelOnMessage is not cleared, so it cancels again in a later dialog that shows the
            // same message.
            cancel = cancel || factory.updates == factory.cancelAtUpdate ||
                     (factory.cancelOnMessage.size() && message == factory.cancelOnMessage);
            factory.cancelled = cancel;
            return !cancel;
        }

    private:
        FakeProgressFactory& factory;
        DialogRecord& record;
    };

    std::unique_ptr<IProgress> open(const std::string& title, const std::string& message, int maximum) override
    {
        // A dialog opens without Cancel pressed.
        cancelled = false;
        // Each record has its own allocation, so the reference a dialog holds stays valid when the
        // vector grows.
        dialogs.push_back(std::make_unique<DialogRecord>());
        DialogRecord& record = *dialogs.back();
        record.title = title;
        record.message = message;
        record.maximum = maximum;
        return std::make_unique<Dialog>(*this, record);
    }
    std::unique_ptr<IProgress> openWithElapsedTime(const std::string& title, const std::string& message,
                                                   int maximum) override
    {
        auto dialog = open(title, message, maximum);
        dialogs.back()->elapsedTime = true;
        return dialog;
    }
    // Needs at least one dialog opened before; back() on an empty vector is undefined.
    DialogRecord& last() { return *dialogs.back(); }

    std::vector<std::unique_ptr<DialogRecord>> dialogs;
    // Cancel was pressed: every update answers it until reset() or the next
    // dialog opens.
    bool cancelled = false;
    void reset() { cancelled = false; }
    // Cancel on the n-th update over all dialogs (0: never).
    int cancelAtUpdate = 0;
    int updates = 0;
    std::string cancelOnMessage;
    // Cancel at the update that follows the one showing this message, once.
    std::string cancelAfterMessage;
    // Opening a dialog does not clear this: armed by the last update of one dialog, it cancels the
    // first update of the next.
    bool cancelArmed = false;
    std::function<void()> onUpdate;
};

class FakePrompt : public IPrompt {
public:
    void message(const std::string& text, const std::string& caption) override
    {
        messages.push_back({text, caption});
    }
    std::vector<std::pair<std::string, std::string>> messages;
};

class StringLogSink : public ILogSink {
public:
    void append(const std::string& text) override { text_ += text; }
    size_t length() const override { return text_.size(); }
    // A count beyond the length just empties the text, since erase() stops at the end.
    void removeFront(size_t count) override { text_.erase(0, count); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};
