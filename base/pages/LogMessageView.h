// The log message view: the framework's diagnostic messages as they come (one list row per
// line), a search box with its history, a toolbar to search, save and clear the list and a
// drop-down menu of the log categories the framework writes (the mask kept by the registry
// manager). The page registers with the business object when it opens (2), after each change
// of the categories (4) and, with an empty id, when it closes (4).
#pragma once

#include "OrvFdt2.h"
#include "framework/po/dtmpostatusdlg.h"
#include "platform/com/comptr.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/oledisp.h"

class CMessageView;

class CLogMessageView : public OrvFDT::DTMPOStatusDlg {
public:
    explicit CLogMessageView(OrvFDT::FDTXmtrDoc* doc);
    ~CLogMessageView() override;

    BOOL OnInitDialog() override;
    void SetValues() override;

    // A log text of the presentation object; dropped while there is no list.
    void OnReceiveMessage(CString text);

    // The list, or null while the page has none.
    CMessageView* GetMessageView() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void Initialize();
    bool CreateToolBarCtrl();
    bool CreateListView();
    // Toggles the category of the menu item and, when the registry manager is there, stores
    // the mask and registers again.
    void SetLogMask(UINT menuId);

    afx_msg void OnComboBoxKillFocus();
    afx_msg void OnClickedSearchText();
    afx_msg void OnClickedSaveToFile();
    afx_msg void OnClickedClearAll();
    afx_msg void OnSelectMenuBOMessage();
    afx_msg void OnSelectMenuDevCommSet();
    afx_msg void OnSelectMenuSerialManager();
    afx_msg void OnSelectMenuCommDocuments();
    afx_msg void OnSelectMenuOnlineParameter();
    afx_msg void OnSelectMenuPOMessage();
    afx_msg void OnSelectMenuXMLFiles();
    afx_msg void OnToolButtonDropDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static constexpr int kButtons = 8;

    CMessageView* m_pListView = nullptr;  // a child window; it deletes itself with its window
    CToolBarCtrl m_ToolBar;
    CToolTipCtrl m_ToolTip;
    CImageList m_ImageList;
    TBBUTTON m_Buttons[kButtons] = {};
    CMenu m_CategoryMenu;
    CComPtr<IDtmOrvBO> m_spBO;
    BSTR m_bstrOCXId = nullptr;
    bool m_bInitialised = false;
};
