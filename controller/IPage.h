#pragma once
// The editing page as the controller drives it: commit the shown panels into
// their records, redraw them, drop them, and build the page of a tree item
// from panels bound to records. The real editing page implements it.

#include <string>

class CDades;
class CCodi;
class CGrup;
class CFlashGrup;
class CMesura;
class CEstat;
class CEvents;
class CGestor;

class IPage {
public:
    virtual ~IPage() = default;
    // Every panel writes its controls back into its record; one that refuses
    // what it shows (and shows its record's value again) leaves the others
    // unaffected. False when a panel refused.
    virtual bool readAll() = 0;
    // Every panel redraws its controls from its record.
    virtual void showAll() = 0;
    // Deletes every panel and the title; no panel points at a record afterwards.
    virtual void clear() = 0;
    virtual void setTitle(const std::string& title) = 0;
    // The panels added between these two are stacked and the page is laid
    // out once, at the end; outside them each add lays the page out at once.
    virtual void beginAssembly() = 0;
    virtual void endAssembly() = 0;
    // The record of the data form shown, or null.
    virtual CDades* getDades() = 0;
    virtual bool addDadesPanel(CDades* dades) = 0;
    // Position of the new code row.
    virtual int addCodiPanel(CCodi* codi) = 0;
    virtual bool addBitGrupPanel(CGrup* group) = 0;
    virtual bool addFlashGrupPanel(CFlashGrup* flashGroup) = 0;
    // Position of the new measure row.
    virtual int addMesuraPanel(CMesura* measure) = 0;
    virtual bool addVRPanel(CEstat* state) = 0;
    virtual bool addEstatPanel(CEstat* state, CGestor* gestor, CGrup* zoneAlias, CGrup* areaAlias,
                               CGrup* outputAlias) = 0;
    virtual bool addGraficPanel(CEstat* state, CGestor* gestor, CGrup* zoneAlias, CGrup* areaAlias,
                                CGrup* outputAlias) = 0;
    virtual bool addEventsPanel(CEvents* events, CGrup* zoneAlias, CGrup* areaAlias,
                                CGrup* userAlias) = 0;
};
