// The presentation object of "DTM Settings": the framework's presentation object on its second
// frame dialog with the transmitter's document, the module's resource-library list and the
// control window of dialog 1000. Its small tree holds the settings of this DTM instance (the
// pre-setting and update-cycle item pages) and the DTM's log messages; it fills the slots the
// second frame dialog calls back: the group range and defaults, the page factory, the tree,
// the view factory and the requests (the settings changed, a log text).
#pragma once

#include "dtm/core/CQLM730Doc.h"
#include "dtm/core/DLLList.h"
#include "dtm/core/QLM730Module.h"
#include "framework/po/dtmpoimpl.h"
#include "framework/po/dtmpostyleguidedlg.h"

class QLM730PO2OCX : public OrvFDT::DTMPOImpl<QLM730PO2OCX, &CLSID_QLM730PO2OCX, DLLList,
                                               OrvFDT::DTMPOStyleGuideDlg2, CQLM730Doc> {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        return QLM730UpdateRegistry(105, CLSID_QLM730PO2OCX, "Orvfdtqlm730_3l.QLM730PO2OCX.1",
                                    "Orvfdtqlm730_3l.QLM730PO2OCX", bRegister);
    }

    // ---- the second frame dialog's slots
    bool OnDTMPOGetGroupRanges(int& first, int& last) override;
    bool OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults) override;
    void OnDTMPOCreatePage(int id, CPropertyPage*& page, int& dlgId) override;
    int OnDTMPOBuildTree(bool first, bool second, bool third) override;
    int OnDTMPOUpdateTree(bool full, bool second, bool third, bool* reselect) override;
    bool OnDTMPOCreateView(int id) override;
    void OnDTMPORequest(int code, OrvFDT::RequestRecord* record) override;

    CQLM730Doc& Document() { return m_XmtrDoc; }
};

// The settings item pages: 2 the pre-setting page, 3 the update-cycle page, each on the
// document with the presentation object as its page host; null for any other item and while
// the page cannot be made (QLM730SettingsPages.cpp).
CPropertyPage* NewSettingsPage(int itemId, CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg2* host);
