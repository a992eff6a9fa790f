// The page base of every parameter page, wizard and status page: a property page on one
// document, hosted by the presentation object's page host.
//
// The page keeps an element table: one row per editable control (or pseudo element, an id
// without a control) with the icon control that shows its mark, the reference value the
// control was filled with and the parameter it edits. The validators read a control into a
// member, judge the value against the row's reference and bounds and record the row's state
// (unchanged, changed, rejected); the marks show that state.
//
// The default bodies of the virtual operations stay inline here: the framework carries them
// with its virtual tables, and the base-class library compiles and exports them under their
// class-qualified names for the deliverables that derive pages.
#pragma once

#include <list>
#include <vector>

#include "framework/errors/fdtappinfo.h"
#include "platform/com/comvariant.h"
#include "platform/mfc/dialog.h"

namespace OrvFDT {

class DTMPOStyleGuideDlg;
class FDTXmtrDoc;

// State of an element as GetCtrlModified answers it.
enum DTMPOElementState {
    elementUnchanged = 0,
    elementChanged = 1,   // changed and valid
    elementRejected = 2,  // the entry failed its check
};

class DTMPOPropertyPage : public CPropertyPage {
    DECLARE_DYNAMIC(DTMPOPropertyPage)
public:
    DTMPOPropertyPage(FDTXmtrDoc* doc, UINT dlgId, UINT captionId);
    ~DTMPOPropertyPage() override;

    // ---- virtual operations behind those of the property page, in this order
    // The check before the page is left; a page that only overrides OnKillActive gets its
    // check here too.
    virtual BOOL Verify() { return OnKillActive(); }
    // Document values into the members and, when the window exists, the controls.
    virtual void SetValues() = 0;
    // Members (and the controls, when the window exists) into the document.
    virtual void UpdateDocument() = 0;
    // Rebuilds the element table from the members.
    virtual void ResetPageParamIcon() {}
    virtual void OnOnlineStateChanged(bool online) { (void)online; }
    // Parameters the framework reads cyclically while the page is shown, and once.
    virtual std::list<CString> GetStatusParameters() { return {}; }
    virtual std::list<CString> GetConfiguredParameters() { return {}; }
    virtual void ExternalUpdate() {}
    virtual BOOL OnStartTest() { return TRUE; }
    virtual void OnStopTest() {}
    // Prints a picture of the window (the page's own when null) on one page of the printer
    // the user agent chooses; 'size' is the picture's size in pixels, the window's when empty.
    virtual void PrintWnd(HWND wnd, SIZE size);
    // Prints a text, one line per "\n", on as many pages as it needs.
    virtual void PrintDoc(CString text);
    // Draws printed page 'page' (from 1) of the page: its header, then its picture.
    virtual void OnPrint(CDC* pDC, int page);
    // The device and serial texts of the printed header, from the document.
    virtual void DeviceInfo(CString& device, CString& serial);
    // Draws the printed header at (x, y); 'height' receives the height it took.
    virtual void PrintPageHeader(CDC* pDC, int x, int y, int& height);
    // A tick of the page timer (StartPropPageTimer).
    virtual void OnTimerEvent();

    BOOL OnInitDialog() override { return CPropertyPage::OnInitDialog(); }
    BOOL OnSetActive() override { return CPropertyPage::OnSetActive(); }

    // ---- document, host, errors, help
    FDTXmtrDoc* GetXmtrDoc() const { return m_pXmtrDoc; }
    // The document's error object (the process-wide one without a document).
    FDTAppInfo* GetAppInfo() const;
    // The page host, or null while the page is not hosted.
    DTMPOStyleGuideDlg* GetStyleGuideDlg() const { return m_pStyleGuideDlg; }
    // Set by the page host when it takes the page and cleared (null) when it lets it go.
    void SetStyleGuideDlg(DTMPOStyleGuideDlg* host) { m_pStyleGuideDlg = host; }
    void SetHelpID(int id) { m_nHelpID = id; }
    int GetHelpID() const { return m_nHelpID; }

    // ---- element table
    // Adds a row, or replaces the row of that id (its state starts unchanged again).
    void AddElement(int ctrlId, int iconCtrlId, const VARIANT& reference, const CString& paramName);
    // 0: every row unchanged and every mark cleared; otherwise that row only.
    void ResetElementIcon(int ctrlId);
    // Shows the row's mark from its state; two rows that share one icon show the worse.
    void SetElementIcon(int ctrlId);
    void SetElementsIcon(int ctrlId, int otherCtrlId);
    // elementUnchanged for an id without a row.
    int GetCtrlModified(int ctrlId) const;
    void SetCtrlModified(int ctrlId, int state);
    // elementUnchanged when no row is changed, elementRejected when any is rejected, else
    // elementChanged.
    int GetPageModifiedState() const;

    // ---- validators: read the control into 'value' and record the row's state; TRUE when
    // the entry is valid. A rejected entry leaves 'value' as it was. With a negated id no
    // control is read: 'value' is judged for the row of the id's magnitude.
    BOOL ValidateText(int ctrlId, float& value, int precision, float minValue, float maxValue);
    BOOL ValidateText(int ctrlId, BYTE& value, LONGLONG minValue, LONGLONG maxValue);
    BOOL ValidateText(int ctrlId, short& value, LONGLONG minValue, LONGLONG maxValue);
    BOOL ValidateText(int ctrlId, int& value, LONGLONG minValue, LONGLONG maxValue);
    BOOL ValidateText(int ctrlId, unsigned long& value, LONGLONG minValue, LONGLONG maxValue);
    // At most maxLength characters; 'packed' admits only the HART packed-ASCII characters
    // (lower-case letters count as their capitals).
    BOOL ValidateText(int ctrlId, CString& value, int maxLength, bool packed);
    // The selected position (a combo box with nothing selected is rejected).
    BOOL ValidateCBIndex(int ctrlId, int& index);
    // The index of the checked button of the group that starts at ctrlId (none: rejected).
    BOOL ValidateRadio(int ctrlId, int& index);
    BOOL ValidateCheck(int ctrlId, int& state);

    // ---- block modes
    // Nonzero when the page's controls may be edited: always, unless the document runs with
    // FOUNDATION Fieldbus H1, where the document's block-mode check of 'modes' (pairs of block
    // and mode, "TB~OOS~AI~OOS~") decides. The control id names the page's state display,
    // which this framework leaves to the page.
    int GetPageState(int ctrlId, const CString& modes);

    // ---- page timer (on the platform clock): OnTimerEvent every 'ms' until stopped. FALSE
    // without a window.
    BOOL StartPropPageTimer(UINT ms);
    void StopPropPageTimer();
    bool IsPropPageTimerRunning() const { return m_timerRunning; }

protected:
    // Vertical scrolling of a page taller than its window (the raw WM_VSCROLL parameters:
    // the request in the low word, the thumb position in the high word; a message from a
    // control, lParam not 0, is left alone). Pages that route WM_VSCROLL themselves pass
    // their own scrolls on here with lParam 0. Answers 0.
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPageInitDialog(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();

    FDTXmtrDoc* m_pXmtrDoc;

    DECLARE_MESSAGE_MAP()

private:
    struct Element {
        int ctrlId = 0;
        int iconCtrlId = 0;
        CComVariant reference;
        CString paramName;
        int state = elementUnchanged;
    };
    Element* FindElement(int ctrlId);
    const Element* FindElement(int ctrlId) const;
    // Records the outcome of a check for the row of |ctrlId|.
    void Judge(int ctrlId, bool valid, bool same);
    bool SameAsReference(int ctrlId, double value, int precision) const;
    bool SameAsReference(int ctrlId, const CString& text, bool packed) const;
    template <class T> BOOL ValidateInteger(int ctrlId, T& value, LONGLONG minValue, LONGLONG maxValue);
    // A list position, button index or check state: valid when it is not negative.
    BOOL AcceptChoice(int ctrlId, int& member, int value);
    HWND Ctrl(int ctrlId) const;
    bool ControlText(int ctrlId, CString& text) const;
    void ShowMark(int iconCtrlId, int state);
    void UpdateScrollBar();
    void ScrollTo(int pos);

    DTMPOStyleGuideDlg* m_pStyleGuideDlg = nullptr;
    int m_nHelpID = 0;
    std::vector<Element> m_elements;
    bool m_timerRunning = false;
    int m_pageHeight = 0;  // the height the template gives, in pixels
    int m_scrollPos = 0;
};

}  // namespace OrvFDT
