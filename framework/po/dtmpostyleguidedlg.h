// The frame dialogs: presentation objects with a navigation tree and a page host. The device's
// presentation object derives from one (through DTMPOImpl) and fills its slots 41 to 50: the
// framework calls them when it builds and updates the tree (47, 48), creates the page of every
// item page as the item is inserted (46), creates what an item shows when it is selected (49)
// and issues requests (50).
//
// DTMPOStyleGuideDlg is the main one: header, status items, and the requests for the overview
// level (0), help (10, 11), the audit trail (9), a finished device command (12), the factory
// actions (16 to 19) and the constants 14 and 15. DTMPOStyleGuideDlg2 is the settings one: no header and no
// status items, one group range, its own page form, and its window hands no timer and no
// user messages on; an Apply of its page issues request 7 (the settings changed) after the
// page wrote the document, and a log text that reaches it (slot 37) request 8/7.
#pragma once

#include <deque>
#include <memory>

#include "framework/po/dtmpo.h"

namespace OrvFDT {

class DTMPOStyleGuideDlg : public DTMPO {
public:
    // ---- slots 41 to 50, the presentation object's
    virtual HWND OnDTMPOGetWindow() = 0;
    // The caller owns the bitmap.
    virtual bool OnDTMPOGetHeader(HBITMAP& bitmap, CString& title, CString& model, CString& tag) = 0;
    // Group -> the last item id of the group (its range runs from the group id).
    virtual bool OnDTMPOGetGroupRanges(DTMPOItemMap& ranges) = 0;
    // Group -> the item selected when the group is chosen.
    virtual bool OnDTMPOGetGroupDefaults(DTMPOItemMap& defaults) = 0;
    // Item -> the diagnosis level (NE 107, 4 to 8) its icon shows.
    virtual bool OnDTMPOGetStatusItems(DTMPOItemMap& items) = 0;
    virtual void OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId) = 0;
    virtual int OnDTMPOBuildTree(bool first, bool second, bool third) = 0;
    virtual int OnDTMPOUpdateTree(bool full, bool second, bool third, bool* reselect) = 0;
    virtual bool OnDTMPOCreateView(int id) = 0;
    virtual void OnDTMPORequest(int code, RequestRecord* record) = 0;

    // Shows a page or wizard: 'exists' for an item page the host holds, else the host takes
    // the object; 'sixth' is false for the list pages on the grid control.
    void OnCreatePropertyPage(CPropertyPage* page, int dlgId, int pageType, int itemId, bool exists, bool sixth);

protected:
    DTMPOStyleGuideDlg();
    ~DTMPOStyleGuideDlg();

private:
    class Hooks;
    std::unique_ptr<Hooks> m_hooks;
};

class DTMPOStyleGuideDlg2 : public DTMPO {
public:
    // ---- its own versions of framework slots
    void OnDTMPOConstruct() override;
    void OnDTMPOInitialize() override;
    void OnDTMPOMeasureData() override;
    void OnDTMPOUpdateData() override;
    void OnDTMPOOnlineStateChanged(bool online) override;
    void OnDTMPOCommandGroupLoaded(short group) override;
    void OnDTMPODetachFromBO() override;
    void OnUploadFinished(bool success) override;
    void OnDownloadFinished(bool success) override;
    void OnDTMSettingChanged(CString ocxId) override;
    void OnCommunicationSetUploadFinished(bool success) override;
    void OnAfterConnectUploadStarted(bool success) override;
    void OnAfterConnectUploadFinished(bool success) override;
    void OnReceiveMessage(CString message) override;
    void OnLockDataSet(bool success) override;
    void OnUnlockDataSet(bool success) override;

    // ---- slots 41 to 48, the presentation object's; 49 and 50 the framework's
    virtual HWND OnDTMPOGetWindow() = 0;
    virtual bool OnDTMPOGetGroupRanges(int& first, int& last) = 0;
    virtual bool OnDTMPOGetGroupDefaults(DTMPOItemMap& defaults) = 0;
    virtual void OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId) = 0;
    virtual int OnDTMPOBuildTree(bool first, bool second, bool third) = 0;
    virtual int OnDTMPOUpdateTree(bool full, bool second, bool third, bool* reselect) = 0;
    virtual bool OnDTMPOCreateView(int id) = 0;
    virtual void OnDTMPORequest(int code, RequestRecord* record) = 0;
    // Around an action of a page (a setting written): before and after it.
    virtual void OnDTMPOPreActionTransit();
    virtual void OnDTMPOPostActionTransit();

    // Shows a page: 'exists' for an item page the host holds, else the host takes it.
    void OnCreatePropertyPage(CPropertyPage* page, int dlgId, int pageType, bool exists, bool flag, bool sixth);

    // What OnCreatePropertyPage was handed, the newest kShownKept (for traces and tests); the
    // page pointer only names the object, which may be gone.
    struct ShownPage {
        const CPropertyPage* page;
        int dlgId;
        int pageType;
        bool exists;
        bool flag;
        bool sixth;
    };
    const std::deque<ShownPage>& PagesShown() const { return m_shown; }
    static constexpr size_t kShownKept = 100;

protected:
    DTMPOStyleGuideDlg2();
    ~DTMPOStyleGuideDlg2();

private:
    class Hooks;
    std::unique_ptr<Hooks> m_hooks;
    std::deque<ShownPage> m_shown;
};

}  // namespace OrvFDT
